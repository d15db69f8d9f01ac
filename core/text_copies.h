// SPDX-License-Identifier: GPL-3.0-or-later
// How many copies of each text a memory holds, found by hashing, so that
// looking a line up costs the same in a vocabulary of any size.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace murlind {

// A 64-bit hash of the text's bytes.
std::uint64_t HashText(std::string_view text) noexcept;

// The table keeps no text: the texts it is asked about are numbered, and
// each entry holds the number of the first text that brought it, whose
// bytes the look-ups that must compare ask for. Each entry is one slot of 8
// bytes: with the room sized once for every text, there are no entries
// apart and nothing is ever moved.
class TextCopies {
 public:
  // Room for the texts numbered 0 to `texts` - 1; the table never grows.
  // Throws std::bad_alloc, or std::length_error for more than 2^40 texts.
  explicit TextCopies(std::size_t texts);
  TextCopies(const TextCopies&) = delete;
  TextCopies& operator=(const TextCopies&) = delete;
  ~TextCopies();

  using Entry = std::size_t;

  // The entry of text number `number`, `text`, whose HashText is `hash`: the
  // entry of an equal text asked for before, compared through
  // `textOf(its number)`, or a new one with no copies.
  template <class TextOf>
  Entry Find(std::string_view text, std::uint64_t hash, std::size_t number, const TextOf& textOf);

  // Asks for the memory a later Find of this hash reads first, then, once
  // that has come, `prefetchText(number)` for the text it leads to: a batch
  // of look-ups issued a few texts ahead waits for memory once instead of
  // once per text.
  void Prefetch(std::uint64_t hash) const noexcept { __builtin_prefetch(slots_ + (hash & mask_)); }
  template <class PrefetchText>
  void PrefetchEntry(std::uint64_t hash, const PrefetchText& prefetchText) const noexcept {
    const std::uint64_t slot = slots_[hash & mask_];
    if (slot != 0 && (slot & kTagMask) == (hash & kTagMask)) prefetchText((slot & kNumberMask) - 1);
  }

  // 0, 1, or 2 for two or more: all a learn asks is whether a text is there
  // once more than the newest phrase's own copy.
  unsigned copies(Entry entry) const { return static_cast<unsigned>((slots_[entry] & kCopiesMask) >> kNumberBits); }
  void AddCopy(Entry entry) {
    if (copies(entry) < 2) slots_[entry] += std::uint64_t{1} << kNumberBits;
  }
  std::size_t size() const { return size_; }

 private:
  // Each slot: the hash's top bits, the copies (2 bits), the number + 1; 0 is free.
  static constexpr int kNumberBits = 40;
  static constexpr std::uint64_t kNumberMask = (std::uint64_t{1} << kNumberBits) - 1;
  static constexpr std::uint64_t kCopiesMask = std::uint64_t{3} << kNumberBits;
  static constexpr std::uint64_t kTagMask = ~(kNumberMask | kCopiesMask);

  std::uint64_t* slots_ = nullptr;
  std::size_t slotCount_ = 0;
  std::uint64_t mask_ = 0;
  std::size_t size_ = 0, texts_ = 0;
};

template <class TextOf>
TextCopies::Entry TextCopies::Find(std::string_view text, std::uint64_t hash, std::size_t number,
                                   const TextOf& textOf) {
  assert(number < texts_);
  const std::uint64_t tag = hash & kTagMask;
  std::size_t i = hash & mask_;
  for (;; i = (i + 1) & mask_) {
    const std::uint64_t slot = slots_[i];
    if (slot == 0) break;
    if ((slot & kTagMask) != tag) continue;
    const std::string_view other = textOf(static_cast<std::size_t>((slot & kNumberMask) - 1));
    if (other.size() == text.size() && (text.empty() || std::memcmp(other.data(), text.data(), text.size()) == 0))
      return i;
  }
  // Never more than two thirds full, so that probes stay short and a free slot is always found.
  slots_[i] = tag | (static_cast<std::uint64_t>(number) + 1);
  ++size_;
  return i;
}

}  // namespace murlind
