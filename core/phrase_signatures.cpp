// SPDX-License-Identifier: GPL-3.0-or-later
// Setting a node's bits in the columns of its block.
#include "core/phrase_signatures.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace murlind {
namespace {

// Scratch for PairsOf: a byte per column, then as many spare ones. Zero
// between calls.
struct Marks {
  alignas(16) unsigned char at[2 * PhraseSignatures::kMarkedColumns] = {};
};

// The two columns of each of a text's pairs, and those of its letters, as bits.
void PairsOf(std::string_view text, Marks& marks, std::uint64_t (&pairs)[PhraseSignatures::kMarkedColumns / 64]) {
  constexpr unsigned kColumns = PhraseSignatures::kMarkedColumns;
  // Each pair marks its columns with stores of their own and no branch: a
  // space is too common and too random to be guessed, so a pair with one
  // marks spare bytes instead, which a table of every pair says.
  struct Mark {
    std::uint16_t first, second, letter;
  };
  static const std::array<Mark, 65536> kMarkOf = [] {
    std::array<Mark, 65536> table{};
    for (unsigned a = 0; a < 256; ++a) {
      for (unsigned b = 0; b < 256; ++b) {
        const auto c = PhraseSignatures::PairColumns(static_cast<unsigned char>(a), static_cast<unsigned char>(b));
        const unsigned spare = a == ' ' || b == ' ' ? kColumns : 0;
        const unsigned letter = PhraseSignatures::LetterColumn(static_cast<unsigned char>(b));
        table[a << 8 | b] = {static_cast<std::uint16_t>(c.first + spare), static_cast<std::uint16_t>(c.second + spare),
                             static_cast<std::uint16_t>(letter == PhraseSignatures::kNoColumn ? kColumns : letter)};
      }
    }
    return table;
  }();
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  // The first byte is the second of a pair that is in no column.
  unsigned before = ' ';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned now = p[i];
    const Mark mark = kMarkOf[before << 8 | now];
    marks.at[mark.first] = 0x80;
    marks.at[mark.second] = 0x80;
    marks.at[mark.letter] = 0x80;
    before = now;
  }
  for (unsigned w = 0; w < kColumns / 64; ++w) {
    std::uint64_t bits = 0;
#if defined(__SSE2__)
    for (unsigned q = 0; q < 4; ++q) {
      auto* at = reinterpret_cast<__m128i*>(marks.at + w * 64 + q * 16);
      bits |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_load_si128(at)))} << (q * 16);
      _mm_store_si128(at, _mm_setzero_si128());
    }
#else
    for (unsigned i = 0; i < 64; ++i) {
      bits |= std::uint64_t{static_cast<unsigned>(marks.at[w * 64 + i] >> 7)} << i;
      marks.at[w * 64 + i] = 0;
    }
#endif
    pairs[w] = bits;
  }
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
  // Fresh pages are zero already, but what a cleared memory left behind is not.
  std::memset(bits_.data() + have, 0, (words - have) * sizeof(std::uint64_t));
  bits_.Extend(words - have);
}

void PhraseSignatures::Add(std::string_view text, std::string_view previous) noexcept {
  Marks marks;
  std::uint64_t pairs[kMarkedColumns / 64];
  PairsOf(text, marks, pairs);
  const std::size_t n = size_++;
  std::uint64_t* base = bits_.data() + n / kBlockNodes * kColumns * kBlockWords + n % kBlockNodes / 64;
  const std::uint64_t bit = std::uint64_t{1} << (n % 64);
  for (unsigned w = 0; w < kMarkedColumns / 64; ++w) {
    for (std::uint64_t set = pairs[w]; set != 0; set &= set - 1)
      base[(w * 64 + static_cast<unsigned>(std::countr_zero(set))) * kBlockWords] |= bit;
  }
  if (n > 0 && previous == text) base[kSameAsPrevious * kBlockWords] |= bit;
}

void PhraseSignatures::AddAll(const char* bytes, const std::uint64_t* starts, std::size_t nodes) noexcept {
  // Sixty-four nodes share each column's word: their columns, gathered as
  // rows, are turned into the columns' words at once, and each is stored once.
  std::size_t n = 0;
  auto text = [&](std::size_t i) { return std::string_view(bytes + starts[i], starts[i + 1] - starts[i]); };
  while (n < nodes && size_ % 64 != 0) {
    Add(text(n), n > 0 ? text(n - 1) : std::string_view{});
    ++n;
  }
  Marks marks;
  std::uint64_t rows[kMarkedColumns / 64][64];
  while (nodes - n >= 64) {
    std::uint64_t same = 0;
    for (unsigned i = 0; i < 64; ++i, ++n) {
      std::uint64_t pairs[kMarkedColumns / 64];
      PairsOf(text(n), marks, pairs);
      for (unsigned w = 0; w < kMarkedColumns / 64; ++w) rows[w][i] = pairs[w];
      if (size_ + i > 0 && text(n) == text(n - 1)) same |= std::uint64_t{1} << i;
    }
    std::uint64_t* base = bits_.data() + size_ / kBlockNodes * kColumns * kBlockWords + size_ % kBlockNodes / 64;
    for (unsigned w = 0; w < kMarkedColumns / 64; ++w) {
      Transpose(rows[w]);
      for (unsigned c = 0; c < 64; ++c) base[(w * 64 + c) * kBlockWords] = rows[w][c];
    }
    base[kSameAsPrevious * kBlockWords] = same;
    size_ += 64;
  }
  for (; n < nodes; ++n) Add(text(n), n > 0 ? text(n - 1) : std::string_view{});
}

void PhraseSignatures::Clear() noexcept {
  std::memset(bits_.data(), 0, bits_.size() * sizeof(std::uint64_t));
  size_ = 0;
}

}  // namespace murlind
