// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How many copies of each text a memory holds, found by hashing, so that
// looking a line up costs the same in a vocabulary of any size.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace murlind {

class PhraseIndex {
 public:
  // Room for `texts` distinct texts before the table grows.
  explicit PhraseIndex(std::size_t texts);

  using Entry = std::size_t;

  // The entry of `text`, made with no copies when it has none. The index
  // keeps a view of `text`, which must outlive it.
  Entry Find(std::string_view text);

  std::uint64_t& copies(Entry entry) { return entries_[entry].copies; }
  std::size_t size() const { return entries_.size(); }

 private:
  struct Text {
    const char* data;
    std::size_t size;
    std::uint64_t copies;
  };

  void Grow();
  void Place(std::uint64_t hash, Entry entry);

  // Each slot: the hash's top bits above the entry number + 1; 0 is free.
  std::vector<std::uint64_t> slots_;
  std::vector<Text> entries_;
  std::uint64_t mask_ = 0;
};

// A 64-bit hash of the text's bytes.
std::uint64_t HashText(std::string_view text) noexcept;

}  // namespace murlind
