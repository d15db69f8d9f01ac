#pragma once

// The sweep of one word over the nodes' bytes, written once for every
// instruction set: `Ops::Mask` gives a bit for each of the 64 starts from p
// whose filter bytes match, `Ops::SameWord` compares a whole word. Each instruction set instantiates it inside a function
// compiled for that set, which is where the operations get inlined.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace murlind::search {

// The memory as a sweep sees it. Loads may reach past the searched nodes
// into the rest of the buffer, never past its end.
struct Haystack {
  const char* bytes;
  std::uint64_t size;
  const std::uint64_t* starts;
  std::uint64_t* score;
  std::size_t last;  // the sweep covers the nodes before this one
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
};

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

// Candidates among the `count` starts from p, byte by byte, for the end of
// the buffer where a whole block cannot be loaded.
inline std::uint64_t TailMask(const char* p, std::uint64_t count, const Sweep& s) {
  std::uint64_t mask = 0;
  for (std::uint64_t j = 0; j < count; ++j)
    if (p[j + s.probeA] == s.word[s.probeA] && p[j + s.probeB] == s.word[s.probeB]) mask |= std::uint64_t{1} << j;
  return mask;
}

// Sweeps the starts in [s.pos, until): every node that holds the word gets
// the weight once, and the sweep jumps to the next node.
template <class Ops, bool kOneProbe>
[[gnu::always_inline]] inline void SweepWord(Sweep& sweep, const Haystack& h, std::uint64_t until) {
  // Locals, so that the score stores cannot make the compiler reload them.
  const char* const b = h.bytes;
  const std::uint64_t* const starts = h.starts;
  std::uint64_t* const score = h.score;
  const Sweep s = sweep;
  const std::uint64_t m = s.length;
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
      if (q >= nodeEnd) {
        node = NodeAt(starts, node, h.last, q);
        nodeEnd = starts[node + 1];
      }
      bool done = q + m > nodeEnd;  // runs over the node's end, and so would any later start in it
      if (!done && (m <= 2 || Ops::SameWord(b + q, s.word, m, h.size - q))) {
        score[node] += s.weight;
        done = true;
      }
      if (!done) {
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

}  // namespace murlind::search
