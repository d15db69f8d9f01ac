// SPDX-License-Identifier: GPL-3.0-or-later
// How many copies of each text a memory holds, found by hashing, so that
// looking a line up costs the same in a vocabulary of any size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace murlind {

// A 64-bit hash of the text's bytes.
std::uint64_t HashText(std::string_view text) noexcept;

class TextCopies {
 public:
  // Room for `texts` distinct texts before the table grows.
  explicit TextCopies(std::size_t texts);
  TextCopies(const TextCopies&) = delete;
  TextCopies& operator=(const TextCopies&) = delete;
  ~TextCopies();

  using Entry = std::size_t;

  // The entry of `text`, whose HashText is `hash`, made with no copies when
  // it has none. The index keeps a view of `text`, which must outlive it.
  Entry Find(std::string_view text, std::uint64_t hash);
  Entry Find(std::string_view text) { return Find(text, HashText(text)); }

  // Asks for the memory a later Find of this hash reads first, then, once
  // that has come, for the entry it leads to: a batch of look-ups issued a
  // few texts ahead waits for memory once instead of once per text.
  void Prefetch(std::uint64_t hash) const noexcept;
  void PrefetchEntry(std::uint64_t hash) const noexcept;

  std::uint64_t& copies(Entry entry) { return entries_[entry].copies; }
  std::size_t size() const { return size_; }

 private:
  struct Text {
    const char* data;
    std::size_t size;
    std::uint64_t copies;
  };

  void Resize(std::size_t slots, std::size_t entries);
  void Place(std::uint64_t hash, Entry entry);

  // Each slot: the hash's top bits above the entry number + 1; 0 is free.
  std::uint64_t* slots_ = nullptr;
  std::size_t slotCount_ = 0;
  std::uint64_t mask_ = 0;
  Text* entries_ = nullptr;
  std::size_t size_ = 0, capacity_ = 0;
};

}  // namespace murlind
