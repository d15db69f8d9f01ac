// SPDX-License-Identifier: GPL-3.0-or-later
// Setting a node's bits in the columns of its block.
#include "core/search/phrase_signatures.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <thread>
#include <vector>

#include "core/search/on_threads.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace murlind {
namespace {

// Scratch for Mark: a byte per pair column, then as many spare ones. Zero
// between nodes.
struct Marks {
  alignas(16) unsigned char at[2 * PhraseSignatures::kPairColumns] = {};
};

using Bits = std::uint64_t[PhraseSignatures::kMarkedColumns / 64];

// Marks the two columns of each of a text's pairs, and returns its letters'
// columns as bits.
std::uint64_t Mark(std::string_view text, Marks& marks) {
  constexpr unsigned kPairs = PhraseSignatures::kPairColumns;
  static_assert(PhraseSignatures::kMarkedColumns == kPairs + 64 && PhraseSignatures::kFirstLetter == kPairs);
  // Each pair marks its columns with stores of their own and no branch: a
  // space is too common and too random to be guessed, so a pair with one
  // marks spare bytes instead. The columns are worked out for each pair
  // rather than looked up in a table of every pair, which would not stay in
  // the nearest cache; a letter only sets a bit in a register.
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  if (text.size() > PhraseSignatures::kLongText) {
    std::uint64_t letters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) letters |= std::uint64_t{p[i] >= 0xC0} << (p[i] & 63);
    std::memset(marks.at, 0x80, kPairs);
    return letters;
  }
  // The first byte is the second of a pair that is in no column.
  unsigned before = ' ';
  unsigned beforeSpace = 1;
  std::uint64_t letters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned now = p[i];
    const unsigned space = now == ' ';
    const auto c = PhraseSignatures::PairColumns(static_cast<unsigned char>(before), static_cast<unsigned char>(now));
    const unsigned spare = (beforeSpace | space) * kPairs;
    marks.at[c.first + spare] = 0x80;
    marks.at[c.second + spare] = 0x80;
    letters |= std::uint64_t{now >= 0xC0} << (now & 63);
    before = now;
    beforeSpace = space;
  }
  return letters;
}

// The text's columns as bits, its pairs' marks cleared.
void Gather(Marks& marks, std::uint64_t letters, Bits& bits) {
  constexpr unsigned kPairs = PhraseSignatures::kPairColumns;
  for (unsigned w = 0; w < kPairs / 64; ++w) {
    std::uint64_t word = 0;
#if defined(__SSE2__)
    for (unsigned q = 0; q < 4; ++q) {
      auto* at = reinterpret_cast<__m128i*>(marks.at + w * 64 + q * 16);
      word |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_load_si128(at)))} << (q * 16);
      _mm_store_si128(at, _mm_setzero_si128());
    }
#else
    for (unsigned i = 0; i < 64; ++i) {
      word |= std::uint64_t{static_cast<unsigned>(marks.at[w * 64 + i] >> 7)} << i;
      marks.at[w * 64 + i] = 0;
    }
#endif
    bits[w] = word;
  }
  bits[kPairs / 64] = letters;
}

// Bit i of row c becomes bit c of row i.
void Transpose(std::uint64_t (&a)[64]) {
  std::uint64_t m = 0x0000'0000'FFFF'FFFFull;
  for (unsigned j = 32; j != 0; j >>= 1, m ^= m << j) {
    for (unsigned k = 0; k < 64; k = ((k | j) + 1) & ~j) {
      const std::uint64_t t = ((a[k] >> j) ^ a[k | j]) & m;
      a[k] ^= t << j;
      a[k | j] ^= t;
    }
  }
}

}  // namespace

void PhraseSignatures::Reserve(std::size_t nodes) {
  const std::size_t blocks = (nodes + kBlockNodes - 1) / kBlockNodes;
  const std::size_t have = bits_.size();
  const std::size_t words = blocks * kColumns * kBlockWords;
  if (words <= have) return;
  bits_.Reserve(words);
  // Not cleared: bits_ only grows and nothing writes past its size, so its
  // room is still as GrowingArray gave it, zero; clearing it was a second
  // pass over 40 B per phrase on the loading thread.
  assert(bits_.data()[have] == 0 && bits_.data()[words - 1] == 0);
  bits_.Extend(words - have);
}

void PhraseSignatures::Set(std::size_t n, std::string_view text, bool same) noexcept {
  Marks marks;
  Bits bits;
  Gather(marks, Mark(text, marks), bits);
  std::uint64_t* base = bits_.data() + n / kBlockNodes * kColumns * kBlockWords + n % kBlockNodes / 64;
  const std::uint64_t bit = std::uint64_t{1} << (n % 64);
  for (unsigned w = 0; w < kMarkedColumns / 64; ++w) {
    for (std::uint64_t set = bits[w]; set != 0; set &= set - 1)
      base[(w * 64 + static_cast<unsigned>(std::countr_zero(set))) * kBlockWords] |= bit;
  }
  if (same) base[kSameAsPrevious * kBlockWords] |= bit;
  if (text.size() > kLongText) base[kLong * kBlockWords] |= bit;
}

void PhraseSignatures::Add(std::string_view text, std::string_view previous) noexcept {
  Set(size_, text, size_ > 0 && previous == text);
  ++size_;
}

void PhraseSignatures::SetNodes(const char* bytes, const std::uint64_t* starts, std::size_t from, std::size_t to,
                                const std::atomic<bool>* stop) noexcept {
  auto text = [&](std::size_t i) { return std::string_view(bytes + starts[i], starts[i + 1] - starts[i]); };
  auto same = [&](std::size_t i) { return i > 0 && text(i) == text(i - 1); };
  // Sixty-four nodes share each column's word: their columns, gathered as
  // rows, are turned into the columns' words at once, and each is stored once.
  Marks marks;
  std::uint64_t rows[kMarkedColumns / 64][64];
  std::size_t n = from;
  for (; to - n >= 64; n += 64) {
    if (stop && n % kBlockNodes == 0 && stop->load(std::memory_order_relaxed)) return;
    std::uint64_t repeats = 0, longs = 0;
    for (unsigned i = 0; i < 64; ++i) {
      Bits bits;
      Gather(marks, Mark(text(n + i), marks), bits);
      for (unsigned w = 0; w < kMarkedColumns / 64; ++w) rows[w][i] = bits[w];
      repeats |= std::uint64_t{same(n + i)} << i;
      longs |= std::uint64_t{text(n + i).size() > kLongText} << i;
    }
    std::uint64_t* base = bits_.data() + n / kBlockNodes * kColumns * kBlockWords + n % kBlockNodes / 64;
    for (unsigned w = 0; w < kMarkedColumns / 64; ++w) {
      Transpose(rows[w]);
      for (unsigned c = 0; c < 64; ++c) base[(w * 64 + c) * kBlockWords] = rows[w][c];
    }
    base[kSameAsPrevious * kBlockWords] = repeats;
    base[kLong * kBlockWords] = longs;
  }
  for (; n < to; ++n) Set(n, text(n), same(n));
}

std::vector<unsigned> PhraseSignatures::ColumnsOfPhrase(std::string_view text) {
  std::vector<unsigned> columns;
  constexpr std::size_t kColumns = 4;
  for (std::size_t k = 0; k < kColumns && text.size() >= 2; ++k) {
    for (std::size_t i = 1 + (text.size() - 1) * k / kColumns; i < text.size(); ++i) {
      if (text[i - 1] != ' ' && text[i] != ' ') {
        const auto pair = PairColumns(static_cast<unsigned char>(text[i - 1]), static_cast<unsigned char>(text[i]));
        columns.insert(columns.end(), {pair.first, pair.second});
        break;
      }
    }
  }
  const bool anyPair = !columns.empty();
  for (std::size_t i = 0; i < text.size() && columns.size() < kColumns && !anyPair; ++i) {
    const unsigned letter = LetterColumn(static_cast<unsigned char>(text[i]));
    if (letter != kNoColumn) columns.push_back(letter);
  }
  return columns;
}

void PhraseSignatures::AddAll(const char* bytes, const std::uint64_t* starts, std::size_t nodes, unsigned threads,
                              const std::atomic<bool>* stop) noexcept {
  // Blocks lie apart, so each part of them can be built on a thread of its own.
  const std::size_t blocks = (nodes + kBlockNodes - 1) / kBlockNodes;
  const std::size_t parts = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(blocks, 1));
  search::OnThreads(parts, [&](std::size_t k) {
    SetNodes(bytes, starts, std::min(nodes, blocks * k / parts * kBlockNodes),
             std::min(nodes, blocks * (k + 1) / parts * kBlockNodes), stop);
  });
  size_ = nodes;
}

}  // namespace murlind
