// SPDX-License-Identifier: GPL-3.0-or-later
// Which byte pairs and letters each node holds, kept column by column, so
// that the nodes that may hold a word are the AND of a few columns rather
// than a pass over every byte: a Bloom filter per node, bit-sliced.
#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/growing_array.h"

namespace murlind {

class PhraseSignatures {
 public:
  // Nodes are kept in blocks, each column of a block a run of bits.
  static constexpr std::size_t kBlockNodes = 4096;
  static constexpr std::size_t kBlockWords = kBlockNodes / 64;
  // Each byte pair is hashed into two of this many columns, so that two
  // pairs rarely share both; a space is in no word, so a pair with one is in
  // no column.
  static constexpr unsigned kPairColumns = 256;
  // Then a column for each Cyrillic letter (bytes 0xC0-0xFF), which is exact:
  // a one-letter word is in exactly the nodes of its column.
  static constexpr unsigned kFirstLetter = kPairColumns;
  static constexpr unsigned kMarkedColumns = kFirstLetter + 64;
  // Two more columns: the node's text is the same as the node's before it,
  // as when a user says the same thing again; and the text is long, longer
  // than kLongText, so that marking its pairs would cost more than checking
  // it for each word, and every pair column holds it (its letters stay exact).
  static constexpr unsigned kSameAsPrevious = kMarkedColumns;
  static constexpr unsigned kLong = kMarkedColumns + 1;
  static constexpr unsigned kColumns = kMarkedColumns + 2;
  static constexpr std::size_t kLongText = std::size_t{1} << 20;
  static constexpr unsigned kNoColumn = ~0u;

  struct Columns {
    unsigned first, second;
  };
  static Columns PairColumns(unsigned char a, unsigned char b) noexcept {
    const std::uint32_t pair = static_cast<std::uint32_t>(a) << 8 | b;
    return {(pair * 0x9E3779B1u) >> 24, (pair * 0x85EBCA77u) >> 24};
  }
  static unsigned LetterColumn(unsigned char byte) noexcept {
    return byte >= 0xC0 ? kFirstLetter + (byte - 0xC0u) : kNoColumn;
  }

  // Columns that every node whose text is exactly `text` is in, for looking a
  // whole phrase up: a few of its pairs without a space, spread over it; or,
  // without such a pair, up to four of its letters. None for a text without
  // either.
  static std::vector<unsigned> ColumnsOfPhrase(std::string_view text);

  // Room for `nodes` nodes in all; Add then cannot fail. Throws std::bad_alloc.
  void Reserve(std::size_t nodes);
  // Adds the next node; `previous` is the text of the node before it, if any.
  void Add(std::string_view text, std::string_view previous) noexcept;
  // Adds nodes [0, nodes) of a memory, node i being bytes[starts[i],
  // starts[i + 1]), to signatures that hold none yet (room reserved), faster
  // than one by one, on up to `threads` threads. Once `stop` turns true it
  // stops within a block, leaving signatures to be thrown away.
  void AddAll(const char* bytes, const std::uint64_t* starts, std::size_t nodes, unsigned threads = 1,
              const std::atomic<bool>* stop = nullptr) noexcept;

  std::size_t size() const noexcept { return size_; }

  // The bits of the 64 nodes from `base` that lie in [first, last).
  static std::uint64_t RangeMask(std::size_t base, std::size_t first, std::size_t last) noexcept {
    if (base + 64 <= first || base >= last) return 0;
    std::uint64_t m = ~std::uint64_t{0};
    if (first > base) m <<= first - base;
    if (last < base + 64) m &= ~std::uint64_t{0} >> (base + 64 - last);
    return m;
  }
  // Each run of nodes that repeat the one before them, in `repeat`, gets
  // what the node below the run holds: adding the run's first bit carries
  // through the run, clearing it. `carry` is the node before bit 0.
  static std::uint64_t FillRepeats(std::uint64_t holds, std::uint64_t repeat, std::uint64_t carry) noexcept {
    holds |= carry & repeat & 1;
    return holds | (repeat & ~(repeat + ((holds << 1) & repeat)));
  }

  // Calls f(node) for each node in [first, last) that is in every one of the
  // columns, in order, until f returns true; returns whether one did.
  template <class F>
  bool AnyInAll(std::span<const unsigned> columns, std::size_t first, std::size_t last, F&& f) const {
    for (std::size_t block = first / kBlockNodes; block * kBlockNodes < last; ++block) {
      for (std::size_t w = 0; w < kBlockWords; ++w) {
        const std::size_t base = block * kBlockNodes + w * 64;
        if (base >= last) return false;
        std::uint64_t m = RangeMask(base, first, last);
        for (unsigned c : columns) m &= Column(block, c)[w];
        for (; m != 0; m &= m - 1)
          if (f(base + static_cast<std::size_t>(std::countr_zero(m)))) return true;
      }
    }
    return false;
  }
  // The column's kBlockWords words for the block; bit i of word j is node
  // block * kBlockNodes + j * 64 + i.
  const std::uint64_t* Column(std::size_t block, unsigned column) const noexcept {
    return bits_.data() + (block * kColumns + column) * kBlockWords;
  }

 private:
  // Sets node n's bits, which are all clear.
  void Set(std::size_t n, std::string_view text, bool sameAsPrevious) noexcept;
  // Sets the bits of nodes [from, to), from a multiple of 64.
  void SetNodes(const char* bytes, const std::uint64_t* starts, std::size_t from, std::size_t to,
                const std::atomic<bool>* stop) noexcept;

  GrowingArray<std::uint64_t> bits_;  // whole blocks
  std::size_t size_ = 0;
};

}  // namespace murlind
