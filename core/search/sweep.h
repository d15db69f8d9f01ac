// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The sweep of one word over the nodes' bytes, written once for every
// instruction set: `Ops::Mask` gives a bit for each of the 64 starts from p
// whose filter bytes match, `Ops::SameWord` compares a whole word. Each
// instruction set instantiates it inside a function compiled for that set,
// which is where the operations get inlined.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace murlind::search {

// The memory as a sweep sees it. Loads may reach past the searched nodes
// into the rest of the buffer, never past its end.
struct Haystack {
  const char* bytes;
  std::uint64_t size;
  const std::uint64_t* starts;
  std::uint64_t* score;
  std::size_t endNode;  // one past the last node searched
  // A sweep's hits lie far apart, and their scores in no cache: each is
  // fetched ahead and the weight is added once the block is done.
  std::vector<std::pair<std::size_t, std::uint64_t>>* hits;
};

// One word's sweep, carried from block to block.
struct Sweep {
  const char* word;  // followed by at least 64 readable bytes
  std::uint64_t length;
  std::uint64_t weight;
  std::uint64_t probeA, probeB;  // offsets of the word's two rarest bytes, which filter the candidates
  std::uint64_t pos;             // the next start to look at
  std::size_t node;              // the node that holds pos, or one before it
  std::uint64_t nodeEnd;         // starts[node + 1]
  std::uint64_t endPos;          // one past the last start a whole word fits behind
  bool byNode;                   // a common word: node by node, see ScanNodes
  bool scoreAfterBlock;          // a rare word: its hits go to Haystack::hits
};

// Words up to this long are compared before their node is looked up.
inline constexpr std::uint64_t kCompareFirst = 32;

// The node that holds position q, given that it lies after `node`.
inline std::size_t NodeAt(const std::uint64_t* starts, std::size_t node, std::size_t last, std::uint64_t q) {
  std::size_t lo = node + 1, hi = lo + 1, step = 1;  // starts[lo] <= q < starts[last]
  while (hi < last && starts[hi] <= q) {
    lo = hi;
    step *= 2;
    hi = last - lo > step ? lo + step : last;
  }
  while (hi - lo > 1) {
    const std::size_t mid = lo + (hi - lo) / 2;
    (starts[mid] <= q ? lo : hi) = mid;
  }
  return lo;
}

// NodeAt for the common case of a node close behind: the starts of the next
// eight nodes are counted without a branch.
inline std::size_t NextNodeAt(const std::uint64_t* starts, std::size_t node, std::size_t last, std::uint64_t q) {
  constexpr std::size_t kNear = 8;
  if (last - node <= kNear) return NodeAt(starts, node, last, q);
  std::size_t ahead = 0;
  for (std::size_t k = 1; k <= kNear; ++k) ahead += starts[node + k] <= q;
  return ahead < kNear ? node + ahead : NodeAt(starts, node + kNear - 1, last, q);
}

// Candidates among the `count` starts from p, byte by byte, for the end of
// the buffer where a whole block cannot be loaded.
inline std::uint64_t TailMask(const char* p, std::uint64_t count, const Sweep& s) {
  std::uint64_t mask = 0;
  for (std::uint64_t j = 0; j < count; ++j)
    if (p[j + s.probeA] == s.word[s.probeA] && p[j + s.probeB] == s.word[s.probeB]) mask |= std::uint64_t{1} << j;
  return mask;
}

// A start `q` that passed the filter of the sweep's word, in `node` (ending
// at `nodeEnd`) or a later one: false when it holds no copy of the word;
// otherwise the node is found, scored when it holds the word whole, and
// the sweep goes on with the next node, as every later start in this one
// runs over its end or is a second copy. A short word is compared before
// its node is looked up, the costlier step; a long one only where it fits
// inside the node, so that no comparison runs on across the node's end.
template <class Ops>
[[gnu::always_inline]] inline bool TakeCandidate(const Sweep& s, std::uint64_t q, std::size_t& node,
                                                 std::uint64_t& nodeEnd, const Haystack& h) {
  const std::uint64_t m = s.length;
  if (m > 2 && (m <= kCompareFirst || q + m <= nodeEnd) && !Ops::SameWord(h.bytes + q, s.word, m, h.size - q))
    return false;
  if (q >= nodeEnd) {
    node = NextNodeAt(h.starts, node, h.endNode, q);
    nodeEnd = h.starts[node + 1];
    if (m > kCompareFirst && q + m <= nodeEnd && !Ops::SameWord(h.bytes + q, s.word, m, h.size - q)) return false;
  }
  if (q + m <= nodeEnd) {
    if (s.scoreAfterBlock) {
      __builtin_prefetch(h.score + node, 1);
      h.hits->emplace_back(node, s.weight);
    } else {
      h.score[node] += s.weight;
    }
  }
  return true;
}

// Sweeps the starts in [s.pos, until): every node that holds the word gets
// the weight once, and the sweep jumps to the next node.
template <class Ops, bool kOneProbe>
[[gnu::always_inline]] inline void SweepWord(Sweep& sweep, const Haystack& h, std::uint64_t until) {
  // Locals, so that the score stores cannot make the compiler reload them.
  const Haystack hay = h;
  const char* const b = h.bytes;
  const Sweep s = sweep;
  const std::uint64_t reach = s.probeB + 64;  // bytes a block's loads read from its first start on
  const std::uint64_t safeEnd = h.size >= reach ? h.size - reach + 1 : 0;
  const auto probeA = Ops::Splat1(static_cast<unsigned char>(s.word[s.probeA]));
  const auto probeB = Ops::Splat1(static_cast<unsigned char>(s.word[s.probeB]));
  std::size_t node = s.node;
  std::uint64_t nodeEnd = s.nodeEnd;
  std::uint64_t p = s.pos;
  while (p < until) {
    std::uint64_t mask;
    if (p < safeEnd) [[likely]] {
      if constexpr (kOneProbe)
        mask = Ops::Mask(b + p, probeA);
      else
        mask = Ops::Mask(b + p + s.probeA, probeA, b + p + s.probeB, probeB);
    } else {
      mask = TailMask(b + p, until - p < 64 ? until - p : 64, s);
    }
    // This round looks at the starts in [p, next); a block that runs past
    // `until` leaves the rest to the next call.
    std::uint64_t next = p + 64;
    if (until - p < 64) {
      mask &= (std::uint64_t{1} << (until - p)) - 1;
      next = until;
    }
    while (mask) {
      const std::uint64_t q = p + static_cast<unsigned>(std::countr_zero(mask));
      if (!TakeCandidate<Ops>(s, q, node, nodeEnd, hay)) {
        mask &= mask - 1;
        continue;
      }
      if (nodeEnd >= next) {
        next = nodeEnd;
        break;
      }
      mask &= ~std::uint64_t{0} << (nodeEnd - p);
    }
    p = next;
  }
  sweep.pos = p;
  sweep.node = node;
  sweep.nodeEnd = nodeEnd;
}

// Up to eight rare words searched in one pass, the Teddy approach. Each is
// known by a pair of adjacent bytes, its anchor: for every position, tables
// indexed by the nibbles of the byte there and of the next one give the
// words whose anchor may start there, one bit per word.
struct Group {
  static constexpr int kMax = 8;
  Sweep* member[kMax];
  std::uint64_t anchor[kMax];  // where in the word its pair lies
  int size = 0;
  std::uint64_t pos = 0;     // the next position to look at
  std::uint64_t endPos = 0;  // one past the last position any member's anchor can have
  // Bit k is set in entry (low nibble of the pair's first byte) of lo0, and
  // so on; each table is written twice, once for each half of a 32-byte vector.
  alignas(32) unsigned char lo0[32]{}, hi0[32]{}, lo1[32]{}, hi1[32]{};
};

// A start that passed a group's filter for this member's word; starts come
// in increasing order for each member.
template <class Ops>
[[gnu::always_inline]] inline void TryCandidate(Sweep& s, std::uint64_t q, const Haystack& h) {
  if (q < s.pos || q >= s.endPos) return;
  // (The anchor is the whole of a word of up to two bytes.)
  if (TakeCandidate<Ops>(s, q, s.node, s.nodeEnd, h)) s.pos = s.nodeEnd;
}

// The candidates among the 64 starts from p that lie before `count`, with
// the word's first kExact bytes compared at every start (kExact 1 to 4: the
// whole word, so no candidate needs a second look), or its two filter bytes.
template <class Ops, int kExact>
[[gnu::always_inline]] inline std::uint64_t NodeWindow(const char* p, std::uint64_t count, bool safe, const Sweep& s) {
  if (count == 0) return 0;
  std::uint64_t mask;
  if (!safe) [[unlikely]] {
    mask = TailMask(p, count < 64 ? count : 64, s);
    if constexpr (kExact > 2) {
      for (std::uint64_t j = 0; j < 64 && j < count; ++j)
        if (std::memcmp(p + j, s.word, kExact) != 0) mask &= ~(std::uint64_t{1} << j);
    }
  } else if constexpr (kExact > 0) {
    mask = Ops::Mask(p, Ops::Splat1(static_cast<unsigned char>(s.word[0])));
    if constexpr (kExact > 1) mask &= Ops::Mask(p + 1, Ops::Splat1(static_cast<unsigned char>(s.word[1])));
    if constexpr (kExact > 2) mask &= Ops::Mask(p + 2, Ops::Splat1(static_cast<unsigned char>(s.word[2])));
    if constexpr (kExact > 3) mask &= Ops::Mask(p + 3, Ops::Splat1(static_cast<unsigned char>(s.word[3])));
  } else {
    mask = Ops::Mask(p + s.probeA, Ops::Splat1(static_cast<unsigned char>(s.word[s.probeA])), p + s.probeB,
                     Ops::Splat1(static_cast<unsigned char>(s.word[s.probeB])));
  }
  return count < 64 ? mask & ((std::uint64_t{1} << count) - 1) : mask;
}

// For a word that most nodes hold, where SweepWord would stop at nearly every
// node: each node whose text starts in [starts[s.node], until) is looked at
// as a whole. A node of up to 128 starts takes no branch on its length, nor,
// for a word of up to four bytes, on whether it holds the word.
template <class Ops, int kExact>
[[gnu::always_inline]] inline void ScanNodes(Sweep& sweep, const Haystack& h, std::uint64_t until) {
  const char* const b = h.bytes;
  const std::uint64_t* const starts = h.starts;
  std::uint64_t* const score = h.score;
  const Sweep s = sweep;
  const std::uint64_t m = s.length;
  const std::uint64_t reach = (kExact > 0 ? m - 1 : s.probeB) + 128;  // the bytes two windows read
  const std::uint64_t safeEnd = h.size >= reach ? h.size - reach + 1 : 0;
  std::size_t node = s.node;
  std::uint64_t start = starts[node];
  while (start < until) {
    const std::uint64_t end = starts[node + 1];
    const std::uint64_t count = end - start >= m ? end - start - m + 1 : 0;  // starts a whole word fits behind
    const bool safe = start < safeEnd;
    std::uint64_t first = NodeWindow<Ops, kExact>(b + start, count, safe, s);
    std::uint64_t second = count > 64 ? NodeWindow<Ops, kExact>(b + start + 64, count - 64, safe, s) : 0;
    bool hit;
    if constexpr (kExact > 0) {
      hit = (first | second) != 0;
    } else {
      hit = false;
      for (; first && !hit; first &= first - 1) {
        const std::uint64_t q = start + static_cast<unsigned>(std::countr_zero(first));
        hit = Ops::SameWord(b + q, s.word, m, h.size - q);
      }
      for (; second && !hit; second &= second - 1) {
        const std::uint64_t q = start + 64 + static_cast<unsigned>(std::countr_zero(second));
        hit = Ops::SameWord(b + q, s.word, m, h.size - q);
      }
    }
    // Longer nodes go on 64 starts at a time.
    for (std::uint64_t off = 128; off < count && !hit; off += 64) {
      std::uint64_t more = NodeWindow<Ops, 0>(b + start + off, count - off, start + off + s.probeB + 64 <= h.size, s);
      for (; more && !hit; more &= more - 1) {
        const std::uint64_t q = start + off + static_cast<unsigned>(std::countr_zero(more));
        hit = Ops::SameWord(b + q, s.word, m, h.size - q);
      }
    }
    score[node] += hit ? s.weight : 0;
    ++node;
    start = end;
  }
  sweep.node = node;
  sweep.pos = start;
}

// One word's sweep with the kernel `Ops`: node by node for a word that most
// nodes hold, by position otherwise. Inlined into each kernel's entry point,
// so that it compiles for that kernel's instruction set.
template <class Ops>
[[gnu::always_inline]] inline void SweepWith(Sweep& s, const Haystack& h, std::uint64_t until) {
  if (s.byNode) {
    switch (s.length) {
      case 1: return ScanNodes<Ops, 1>(s, h, until);
      case 2: return ScanNodes<Ops, 2>(s, h, until);
      case 3: return ScanNodes<Ops, 3>(s, h, until);
      case 4: return ScanNodes<Ops, 4>(s, h, until);
      default: return ScanNodes<Ops, 0>(s, h, until);
    }
  }
  if (s.length == 1) {
    SweepWord<Ops, true>(s, h, until);
  } else {
    SweepWord<Ops, false>(s, h, until);
  }
}

}  // namespace murlind::search
