// SPDX-License-Identifier: GPL-3.0-or-later
// How many copies of each line of a batch a memory holds, found by hashing,
// so that looking a text up costs the same in a vocabulary of any size.
#pragma once

#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace murlind {

// A 64-bit hash of the text's bytes.
std::uint64_t HashText(std::string_view text) noexcept;

// Whether the text at `stored`, which ends at its first CR, is `text` (which
// holds no CR). Reads no byte past that CR.
inline bool SameText(const char* stored, std::string_view text) noexcept {
  const void* cr = std::memchr(stored, '\r', text.size() + 1);
  return cr == stored + text.size() && (text.empty() || std::memcmp(stored, text.data(), text.size()) == 0);
}

// An open-addressing table (linear probing) of distinct texts and their
// copies. It keeps no text: each entry holds the offset of the first text
// that brought it in one buffer of texts, each ended by a CR, which the
// look-ups that must compare read. Each entry is one slot of 8 bytes, the
// room is sized once for every text and never grows, nothing is ever moved.
class TextCopies {
 public:
  using Entry = std::uint32_t;
  static constexpr Entry kNone = ~Entry{0};

  // Room for `texts` distinct texts. Throws std::bad_alloc, or
  // std::length_error when the slots would not be numbered by an Entry.
  explicit TextCopies(std::size_t texts);
  TextCopies(const TextCopies&) = delete;
  TextCopies& operator=(const TextCopies&) = delete;
  ~TextCopies();

  // The entry of `text` (whose HashText is `hash`), which lies at `offset`
  // of `base`: the entry of an equal text added before, or a new one with
  // no copies. Several threads may add at once; equal texts get one entry
  // whichever comes first.
  Entry Add(std::string_view text, std::uint64_t hash, std::uint64_t offset, const char* base);
  // The entry of an equal text, or kNone. Safe beside AddCopyShared on
  // other threads.
  Entry Find(std::string_view text, std::uint64_t hash, const char* base) const;

  // Asks for the slot a later Add or Find of this hash reads first, then,
  // once that has come, for the text it leads to: a batch of look-ups issued
  // a few texts ahead waits for memory once instead of once per text.
  void Prefetch(std::uint64_t hash) const noexcept { __builtin_prefetch(slots_ + Home(hash)); }
  void PrefetchText(std::uint64_t hash, const char* base) const noexcept {
    const std::uint64_t slot = Load(Home(hash));
    if (slot != 0 && (slot & kTagMask) == Tag(hash)) __builtin_prefetch(base + (slot & kOffsetMask) - 1);
  }
  void PrefetchEntry(Entry entry) const noexcept { __builtin_prefetch(slots_ + entry); }

  // 0, 1, or 2 for two or more: all a learn asks is whether a text is there
  // once more than the newest phrase's own copy.
  unsigned copies(Entry entry) const noexcept {
    return static_cast<unsigned>((Load(entry) & kCopiesMask) >> kOffsetBits);
  }
  void AddCopy(Entry entry) noexcept {
    if (copies(entry) < 2) slots_[entry] += kOneCopy;
  }
  // AddCopy for several threads at once.
  void AddCopyShared(Entry entry) noexcept;
  // Every entry back to no copies; the texts stay.
  void ClearCopies() noexcept;

 private:
  // Each slot: the hash's low bits as a tag, the copies (2 bits), the offset + 1; 0 is free.
  static constexpr int kOffsetBits = 40;
  static constexpr std::uint64_t kOffsetMask = (std::uint64_t{1} << kOffsetBits) - 1;
  static constexpr std::uint64_t kCopiesMask = std::uint64_t{3} << kOffsetBits;
  static constexpr std::uint64_t kOneCopy = std::uint64_t{1} << kOffsetBits;
  static constexpr std::uint64_t kTagMask = ~(kOffsetMask | kCopiesMask);

  // The slot a hash starts at, by its top bits scaled to the slot count
  // (the multiply-shift range reduction), so that the room need not be a
  // power of two; the tag takes the low bits.
  std::size_t Home(std::uint64_t hash) const noexcept {
    return static_cast<std::size_t>(((hash >> 32) * slotCount_) >> 32);
  }
  static std::uint64_t Tag(std::uint64_t hash) noexcept { return hash << (kOffsetBits + 2); }
  std::uint64_t Load(std::size_t i) const noexcept {
    return std::atomic_ref<std::uint64_t>(slots_[i]).load(std::memory_order_relaxed);
  }
  std::size_t Following(std::size_t i) const noexcept { return i + 1 == slotCount_ ? 0 : i + 1; }

  std::uint64_t* slots_ = nullptr;
  std::size_t slotCount_ = 0;
  std::size_t texts_ = 0;
};

inline TextCopies::Entry TextCopies::Add(std::string_view text, std::uint64_t hash, std::uint64_t offset,
                                         const char* base) {
  assert(offset < kOffsetMask);
  const std::uint64_t tag = Tag(hash);
  // Never fuller than the texts it was sized for, so a free slot is always found.
  for (std::size_t i = Home(hash);; i = Following(i)) {
    std::uint64_t slot = Load(i);
    // Taken while the slot was free: another thread's text is now there.
    if (slot == 0 && std::atomic_ref<std::uint64_t>(slots_[i]).compare_exchange_strong(
                         slot, tag | (offset + 1), std::memory_order_relaxed))
      return static_cast<Entry>(i);
    if ((slot & kTagMask) == tag && SameText(base + (slot & kOffsetMask) - 1, text)) return static_cast<Entry>(i);
  }
}

inline TextCopies::Entry TextCopies::Find(std::string_view text, std::uint64_t hash, const char* base) const {
  const std::uint64_t tag = Tag(hash);
  for (std::size_t i = Home(hash);; i = Following(i)) {
    const std::uint64_t slot = Load(i);
    if (slot == 0) return kNone;
    if ((slot & kTagMask) == tag && SameText(base + (slot & kOffsetMask) - 1, text)) return static_cast<Entry>(i);
  }
}

}  // namespace murlind
