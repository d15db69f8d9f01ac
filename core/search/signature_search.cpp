// SPDX-License-Identifier: GPL-3.0-or-later
// The signature search: a word's candidates are the AND of its rarest
// pair columns, each then checked against the node's text.
#include "core/search/signature_search.h"

#include "core/search/bit_count.h"
#include "core/search/cost_model.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace murlind::search {
namespace {

using Sig = PhraseSignatures;
constexpr std::size_t kSampleBlocks = 16;
constexpr std::uint64_t kAll = ~std::uint64_t{0};

// The blocks [b0, b1) that the range [first, last) touches.
struct Blocks {
  std::size_t first, last, b0, b1;
  explicit Blocks(const NodeRange& nodes)
      : first(nodes.first),
        last(nodes.last),
        b0(nodes.first / Sig::kBlockNodes),
        b1((nodes.last + Sig::kBlockNodes - 1) / Sig::kBlockNodes) {}
  // The bits of the range's nodes in word w of the block.
  std::uint64_t Range(std::size_t block, std::size_t w) const {
    return Sig::RangeMask(block * Sig::kBlockNodes + w * 64, first, last);
  }
  bool Whole(std::size_t block) const {
    return block * Sig::kBlockNodes >= first && (block + 1) * Sig::kBlockNodes <= last;
  }
};

// A word of two bytes or more as its candidates are checked: a short one is
// compared sixteen bytes at once.
struct Needle {
  std::string_view word;
  alignas(16) char head[16] = {};
  unsigned whole = 0;  // the bits of head's bytes when the word fits in it, else 0
  explicit Needle(std::string_view w) : word(w) {
    if (w.size() <= 16) {
      std::memcpy(head, w.data(), w.size());
      whole = (1u << w.size()) - 1;
    }
  }
};

// Whether the text holds the word; `end` is the end of the readable bytes
// the text lies in, which loads may reach.
bool Holds(std::string_view text, const Needle& needle, const char* end) {
  const std::string_view word = needle.word;
  const std::size_t m = word.size();
  if (m > text.size()) return false;
  const char* p = text.data();
  const std::size_t last = text.size() - m;  // the last start
  std::size_t i = 0;
#if defined(__SSE2__)
  // Each start is tried on the word's first and last bytes sixteen at a time.
  const __m128i first = _mm_set1_epi8(word[0]), final = _mm_set1_epi8(word[m - 1]);
  const __m128i head = _mm_load_si128(reinterpret_cast<const __m128i*>(needle.head));
  for (; i <= last && static_cast<std::size_t>(end - (p + i)) >= m - 1 + 16; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + m - 1));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, final))));
    if (last - i < 15) mask &= (2u << (last - i)) - 1;
    for (; mask != 0; mask &= mask - 1) {
      const char* at = p + i + static_cast<unsigned>(std::countr_zero(mask));
      if (needle.whole != 0 && end - at >= 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const auto same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, head)));
        if ((same & needle.whole) == needle.whole) return true;
      } else if (std::memcmp(at + 1, word.data() + 1, m - 2) == 0) {
        return true;
      }
    }
  }
#else
  (void)end;
#endif
  for (; i <= last; ++i)
    if (p[i] == word[0] && p[i + m - 1] == word[m - 1] && std::memcmp(p + i + 1, word.data() + 1, m - 2) == 0)
      return true;
  return false;
}

}  // namespace

SignatureSampler::SignatureSampler(const NodeRange& nodes) : nodes_(nodes) {
  const Blocks blocks(nodes);
  b0_ = blocks.b0;
  spanBlocks_ = blocks.b1 - blocks.b0;
  samples_ = std::min(spanBlocks_, kSampleBlocks);
  density_.fill(-1);
}

std::int64_t SignatureSampler::DensityOf(unsigned column) {
  const Sig& sig = *nodes_.signatures;
  if (density_[column] < 0) {
    density_[column] = 0;
    for (std::size_t s = 0; s < samples_; ++s) {
      const std::uint64_t* col = sig.Column(Sampled(s), column);
      for (std::size_t w = 0; w < Sig::kBlockWords; ++w) density_[column] += BitCount(col[w]);
    }
  }
  return density_[column];
}

SignaturePlan SignatureSampler::Plan(const ScoredWord& w) {
  SignaturePlan p;
  p.word = w;
  std::array<bool, Sig::kMarkedColumns> seen{};
  std::vector<unsigned> cols;
  auto add = [&](unsigned col) {
    if (col != Sig::kNoColumn && !seen[col]) cols.push_back(col);
    if (col != Sig::kNoColumn) seen[col] = true;
  };
  for (std::size_t i = 0; i < w.word.size(); ++i) {
    add(Sig::LetterColumn(static_cast<unsigned char>(w.word[i])));
    // A pair with a space is in no column (see PhraseSignatures).
    if (i == 0 || w.word[i - 1] == ' ' || w.word[i] == ' ') continue;
    const auto pair = Sig::PairColumns(static_cast<unsigned char>(w.word[i - 1]), static_cast<unsigned char>(w.word[i]));
    add(pair.first);
    add(pair.second);
  }
  p.exact = w.word.size() == 1;
  if (cols.empty()) return p;
  p.columnsUsed = static_cast<unsigned>(std::min<std::size_t>(cols.size(), SignaturePlan::kMaxColumns));
  std::partial_sort(cols.begin(), cols.begin() + p.columnsUsed, cols.end(),
                    [&](unsigned a, unsigned b) { return DensityOf(a) < DensityOf(b); });
  std::copy_n(cols.begin(), p.columnsUsed, p.columns.begin());
  // The unused columns repeat the rarest, so every word ANDs four.
  std::fill(p.columns.begin() + p.columnsUsed, p.columns.end(), p.columns[0]);
  return p;
}

const std::vector<std::size_t>& SignatureSampler::LongNodes() {
  if (longListed_) return longNodes_;
  longListed_ = true;
  const Sig& sig = *nodes_.signatures;
  const Blocks blocks(nodes_);
  for (std::size_t b = blocks.b0; b < blocks.b1; ++b) {
    const std::uint64_t* longs = sig.Column(b, Sig::kLong);
    for (std::size_t w = 0; w < Sig::kBlockWords; ++w)
      for (std::uint64_t m = longs[w] & blocks.Range(b, w); m != 0; m &= m - 1)
        longNodes_.push_back(b * Sig::kBlockNodes + w * 64 + static_cast<unsigned>(std::countr_zero(m)));
  }
  return longNodes_;
}

double SignatureSampler::Passes(const SignaturePlan& p) {
  if (p.columnsUsed == 0) return std::numeric_limits<double>::infinity();
  const Sig& sig = *nodes_.signatures;
  std::uint64_t found = 0;
  for (std::size_t s = 0; s < samples_; ++s) {
    const std::size_t b = Sampled(s);
    const std::uint64_t *c0 = sig.Column(b, p.columns[0]), *c1 = sig.Column(b, p.columns[1]),
                        *c2 = sig.Column(b, p.columns[2]), *c3 = sig.Column(b, p.columns[3]),
                        *same = sig.Column(b, Sig::kSameAsPrevious), *longs = sig.Column(b, Sig::kLong);
    for (std::size_t j = 0; j < Sig::kBlockWords; ++j)
      found += static_cast<std::uint64_t>(BitCount(c0[j] & c1[j] & c2[j] & c3[j] & ~same[j] & ~longs[j]));
  }
  // A long node is in every pair column, and checking it costs its length:
  // those in the range are counted apart, not sampled, as one alone may cost
  // more than all the others.
  auto bitOf = [&](unsigned column, std::size_t n) {
    return (sig.Column(n / Sig::kBlockNodes, column)[n % Sig::kBlockNodes / 64] >> (n % 64)) & 1;
  };
  double longBytes = 0;
  for (std::size_t n : LongNodes()) {
    if (bitOf(p.columns[0], n) & bitOf(p.columns[1], n) & bitOf(p.columns[2], n) & bitOf(p.columns[3], n) &
        ~bitOf(Sig::kSameAsPrevious, n))
      longBytes += static_cast<double>(nodes_.starts[n + 1] - nodes_.starts[n]);
  }
  const double pass =
      static_cast<double>(std::max<std::uint64_t>(nodes_.starts[nodes_.last] - nodes_.starts[nodes_.first], 1));
  const double scale =
      static_cast<double>(nodes_.last - nodes_.first) / static_cast<double>(samples_ * Sig::kBlockNodes);
  // A one-byte word's nodes are only added to, in order, which costs far less.
  const double perCandidate = p.exact ? cost::kLetterCandidateBytes : cost::kSignatureCandidateBytes;
  return (static_cast<double>(found) * scale * perCandidate +
          static_cast<double>(spanBlocks_) * cost::kSignatureBlockBytes + (p.exact ? 0 : longBytes)) /
         pass;
}

namespace {

// One block of nodes as the signature search scores it.
struct Block {
  std::size_t base;  // its first node
  std::uint64_t range[Sig::kBlockWords];   // the nodes of the range
  std::uint64_t repeat[Sig::kBlockWords];  // those that repeat the node before, itself in the range
  bool repeats = false;
};

// The block's offsets of the set bits, in order; returns how many.
std::size_t ListBits(const std::uint64_t (&bits)[Sig::kBlockWords], std::uint16_t* list) {
  std::size_t listed = 0;
  for (std::size_t j = 0; j < Sig::kBlockWords; ++j)
    for (std::uint64_t left = bits[j]; left != 0; left &= left - 1)
      list[listed++] = static_cast<std::uint16_t>(j * 64 + static_cast<unsigned>(std::countr_zero(left)));
  return listed;
}

// The candidates that hold the word, each text checked. The candidates'
// texts lie apart, out of every cache: each is fetched a few candidates
// ahead of its use, close enough that the fetches still fit in flight.
void CheckCandidates(const NodeRange& nodes, const Block& block, const std::uint64_t (&candidates)[Sig::kBlockWords],
                     const Needle& needle, std::uint64_t (&holds)[Sig::kBlockWords]) {
  constexpr std::size_t kAhead = 24;
  const char* bytes = nodes.bytes.data();
  const char* const end = bytes + nodes.bytes.size();
  const std::uint64_t* starts = nodes.starts.data();
  std::uint16_t list[Sig::kBlockNodes];
  const std::size_t listed = ListBits(candidates, list);
  for (std::size_t j = 0; j < Sig::kBlockWords; ++j) holds[j] = 0;
  for (std::size_t t = 0; t < listed; ++t) {
    if (t + 2 * kAhead < listed) __builtin_prefetch(starts + block.base + list[t + 2 * kAhead]);
    if (t + kAhead < listed) __builtin_prefetch(bytes + starts[block.base + list[t + kAhead]]);
    const std::size_t n = block.base + list[t];
    if (Holds({bytes + starts[n], starts[n + 1] - starts[n]}, needle, end))
      holds[list[t] / 64] |= std::uint64_t{1} << (list[t] % 64);
  }
}

// Adds the word's weight to the nodes that hold it. Few such nodes lie
// apart, their scores in no cache, and are fetched ahead; many lie close,
// and their scores come in order.
void AddHolds(const Block& block, const std::uint64_t (&holds)[Sig::kBlockWords], std::uint64_t weight,
              ScoreSink& sink) {
  constexpr std::size_t kAhead = 24;
  std::size_t found = 0;
  for (std::size_t j = 0; j < Sig::kBlockWords; ++j) found += static_cast<std::size_t>(BitCount(holds[j]));
  if (found > Sig::kBlockNodes / 16) {
    for (std::size_t j = 0; j < Sig::kBlockWords; ++j) sink.AddMask(block.base + j * 64, holds[j], weight);
    return;
  }
  std::uint16_t list[Sig::kBlockNodes];
  const std::size_t listed = ListBits(holds, list);
  for (std::size_t t = 0; t < listed; ++t) {
    if (t + kAhead < listed) __builtin_prefetch(sink.score + block.base + list[t + kAhead], 1);
    sink.Add(block.base + list[t], weight);
  }
}

// One word in one block: its candidates are the AND of its columns.
void ScoreInBlock(const NodeRange& nodes, const Block& block, SignaturePlan& p, ScoreSink& sink) {
  const Sig& sig = *nodes.signatures;
  const std::size_t b = block.base / Sig::kBlockNodes;
  const std::uint64_t *c0 = sig.Column(b, p.columns[0]), *c1 = sig.Column(b, p.columns[1]),
                      *c2 = sig.Column(b, p.columns[2]), *c3 = sig.Column(b, p.columns[3]);
  std::uint64_t candidates[Sig::kBlockWords], holds[Sig::kBlockWords];
  std::uint64_t any = 0;
  for (std::size_t j = 0; j < Sig::kBlockWords; ++j) {
    candidates[j] = c0[j] & c1[j] & c2[j] & c3[j] & block.range[j] & ~block.repeat[j];
    any |= candidates[j];
  }
  if (any == 0 && (!block.repeats || p.belowHolds == 0)) {
    p.belowHolds = 0;
    return;
  }
  if (p.exact) {
    // Every candidate holds the word; the scores are near one another.
    for (std::size_t j = 0; j < Sig::kBlockWords; ++j) {
      const std::uint64_t h =
          block.repeats ? Sig::FillRepeats(candidates[j], block.repeat[j], p.belowHolds) : candidates[j];
      p.belowHolds = h >> 63;
      sink.AddMask(block.base + j * 64, h, p.word.weight);
    }
    return;
  }
  CheckCandidates(nodes, block, candidates, Needle(p.word.word), holds);
  if (block.repeats || p.belowHolds != 0) {
    for (std::size_t j = 0; j < Sig::kBlockWords; ++j) {
      holds[j] = Sig::FillRepeats(holds[j], block.repeat[j], p.belowHolds);
      p.belowHolds = holds[j] >> 63;
    }
  } else {
    p.belowHolds = holds[Sig::kBlockWords - 1] >> 63;
  }
  AddHolds(block, holds, p.word.weight, sink);
}

}  // namespace

void ScoreSignatures(const NodeRange& nodes, std::span<SignaturePlan> plans, ScoreSink& sink) {
  const Sig& sig = *nodes.signatures;
  const Blocks blocks(nodes);
  for (SignaturePlan& p : plans) p.belowHolds = 0;
  // Block by block, so that the block's columns and texts are read from
  // memory once for all words.
  Block block;
  for (std::size_t b = blocks.b0; b < blocks.b1; ++b) {
    block.base = b * Sig::kBlockNodes;
    const bool whole = blocks.Whole(b);
    // A node with its predecessor's text holds what the predecessor holds,
    // unless the predecessor lies outside the range.
    const std::uint64_t* same = sig.Column(b, Sig::kSameAsPrevious);
    block.repeats = false;
    for (std::size_t j = 0; j < Sig::kBlockWords; ++j) {
      block.range[j] = whole ? kAll : blocks.Range(b, j);
      block.repeat[j] = same[j] & block.range[j];
      if (block.base + j * 64 <= nodes.first && nodes.first < block.base + j * 64 + 64)
        block.repeat[j] &= ~(std::uint64_t{1} << (nodes.first - block.base - j * 64));
      block.repeats |= block.repeat[j] != 0;
    }
    for (SignaturePlan& p : plans) ScoreInBlock(nodes, block, p, sink);
  }
}

}  // namespace murlind::search
