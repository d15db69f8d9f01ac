// SPDX-License-Identifier: GPL-3.0-or-later
// The sweeps' set-up and their block loop, and which kernel runs them.
#include "core/search/sweep_search.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/search/kernels.h"
#include "core/search/statistics.h"

namespace murlind::search {

bool KernelRuns(Kernel kernel) noexcept {
  switch (kernel) {
    case Kernel::kPortable: return true;
#if defined(__x86_64__) || defined(__i386__)
    case Kernel::kSse2: return HasSse2();
    case Kernel::kAvx2: return HasAvx2();
#else
    case Kernel::kSse2:
    case Kernel::kAvx2: return false;
#endif
  }
  return false;
}

Kernel BestKernel() noexcept {
  for (auto k : {Kernel::kAvx2, Kernel::kSse2})
    if (KernelRuns(k)) return k;
  return Kernel::kPortable;
}

SweepKernel SweepKernelOf(Kernel kernel) {
  if (!KernelRuns(kernel)) kernel = Kernel::kPortable;
  switch (kernel) {
#if defined(__x86_64__) || defined(__i386__)
    case Kernel::kSse2: return {SweepSse2, nullptr};
    case Kernel::kAvx2: return {SweepAvx2, SweepGroupAvx2};
#endif
    default: return {SweepPortable, nullptr};
  }
}

namespace {

// Adds the sweep to the group as its next member. The group's filter is the
// Teddy approach: for every position, tables indexed by the nibbles of the
// byte there and of the next one give the words whose anchor pair may start
// there, one bit per word.
void Join(Group& g, Sweep& s, std::uint64_t anchor) {
  const int k = g.size++;
  const auto bit = static_cast<unsigned char>(1u << k);
  g.member[k] = &s;
  g.anchor[k] = anchor;
  auto mark = [&](unsigned char* table, unsigned nibble) { table[nibble] |= bit, table[nibble + 16] |= bit; };
  const auto first = static_cast<unsigned char>(s.word[anchor]);
  mark(g.lo0, first & 15);
  mark(g.hi0, first >> 4);
  if (s.length >= 2) {
    const auto second = static_cast<unsigned char>(s.word[anchor + 1]);
    mark(g.lo1, second & 15);
    mark(g.hi1, second >> 4);
  } else {
    for (unsigned n = 0; n < 16; ++n) mark(g.lo1, n), mark(g.hi1, n);  // any byte may follow
  }
  g.endPos = std::max(g.endPos, s.endPos + anchor);
}

// The words' sweeps, each word copied with room behind it, so that it can
// be compared a whole vector at a time.
struct Sweeps {
  static constexpr std::size_t kRoom = 64;
  std::string copies;
  std::vector<Sweep> apart;     // swept one by one
  std::vector<Sweep> together;  // swept in `groups`, which reach them by pointer
  std::vector<Group> groups;

  Sweeps(const NodeRange& nodes, std::span<const SweptWord> words, const std::array<std::uint32_t, 256>& counts) {
    const std::uint64_t begin = nodes.starts[nodes.first], end = nodes.starts[nodes.last];
    std::vector<std::uint64_t> anchors;
    for (const SweptWord& w : words) {
      const std::uint64_t m = w.word.word.size();
      const auto [probeA, probeB] = Probes(w.word.word, counts);
      const Sweep s{nullptr,    m, w.word.weight, probeA, probeB, begin, nodes.first, nodes.starts[nodes.first + 1],
                    end - m + 1, w.way == Way::kByNode, w.rare};
      (w.way == Way::kGrouped ? together : apart).push_back(s);
      if (w.way == Way::kGrouped) anchors.push_back(Anchor(w.word.word, counts));
    }
    for (const SweptWord& w : words) copies.append(w.word.word).append(kRoom, '\0');
    std::size_t at = 0, a = 0, t = 0;
    for (const SweptWord& w : words) {
      (w.way == Way::kGrouped ? together[t++] : apart[a++]).word = copies.data() + at;
      at += w.word.word.size() + kRoom;
    }
    groups.resize((together.size() + Group::kMax - 1) / Group::kMax);
    for (std::size_t i = 0; i < together.size(); ++i) {
      Group& g = groups[i / Group::kMax];
      if (g.size == 0) g.pos = begin;
      Join(g, together[i], anchors[i]);
    }
  }
};

}  // namespace

void SweepWords(const NodeRange& nodes, std::span<const SweptWord> words, const std::array<std::uint32_t, 256>& counts,
                const Options& options, ScoreSink& sink) {
  // A word longer than the nodes' bytes is in none of them; its sweep
  // would have no start to end at. (A slice of a part may be that short.)
  const std::uint64_t bytes = nodes.starts[nodes.last] - nodes.starts[nodes.first];
  std::vector<SweptWord> fit;
  for (const SweptWord& w : words)
    if (w.word.word.size() <= bytes) fit.push_back(w);
  if (fit.empty()) return;
  const SweepKernel kernel = SweepKernelOf(options.kernel);
  Sweeps sweeps(nodes, fit, counts);
  std::vector<std::pair<std::size_t, std::uint64_t>> hits;
  const Haystack hay{nodes.bytes.data(), nodes.bytes.size(), nodes.starts.data(), sink.score, nodes.last, &hits};
  // Block by block, every word in turn: the block is read from memory once.
  const std::uint64_t end = nodes.starts[nodes.last];
  const std::uint64_t block = std::max<std::size_t>(options.blockBytes, 1);
  for (std::uint64_t from = nodes.starts[nodes.first]; !sweeps.apart.empty() || !sweeps.groups.empty(); from += block) {
    const std::uint64_t to = end - from > block ? from + block : end;
    for (Group& g : sweeps.groups) kernel.sweepGroup(g, hay, std::min(to, g.endPos));
    std::erase_if(sweeps.groups, [](const Group& g) { return g.pos >= g.endPos; });
    for (Sweep& s : sweeps.apart) kernel.sweep(s, hay, std::min(to, s.endPos));
    for (const auto& [node, weight] : hits) sink.Add(node, weight);
    hits.clear();
    std::erase_if(sweeps.apart, [](const Sweep& s) { return s.pos >= s.endPos; });
  }
}

}  // namespace murlind::search
