// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/word_search.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/word_search_kernel.h"
#include "core/word_search_x86.h"

namespace murlind {

bool KernelRuns(SearchKernel kernel) noexcept {
  switch (kernel) {
    case SearchKernel::kPortable: return true;
#if defined(__x86_64__) || defined(__i386__)
    case SearchKernel::kSse2: return true;
    case SearchKernel::kAvx2: return search::HasAvx2();
#else
    case SearchKernel::kSse2:
    case SearchKernel::kAvx2: return false;
#endif
  }
  return false;
}

SearchKernel BestKernel() noexcept {
  for (auto k : {SearchKernel::kAvx2, SearchKernel::kSse2})
    if (KernelRuns(k)) return k;
  return SearchKernel::kPortable;
}

namespace {

// A sample of [begin, end): small windows spread evenly, about one byte in
// 64, at most 32 KB in all.
struct Sample {
  static constexpr std::uint64_t kWindow = 256, kMaxWindows = 128;
  const char* bytes;
  std::uint64_t begin, stride, windows, length;

  Sample(const char* b, std::uint64_t from, std::uint64_t to)
      : bytes(b), begin(from), length(to - from) {
    windows = std::min<std::uint64_t>(kMaxWindows, length / (64 * kWindow) + 1);
    stride = length / windows;
  }
  template <class F>
  void ForEachWindow(F&& f) const {
    for (std::uint64_t w = 0; w < windows; ++w)
      f(bytes + begin + w * stride, std::min(kWindow, length - w * stride));
  }
  std::uint64_t Size() const {
    std::uint64_t n = 0;
    ForEachWindow([&](const char*, std::uint64_t size) { n += size; });
    return n;
  }
};

// How often each byte value occurs in the sample.
std::array<std::uint32_t, 256> CountBytes(const Sample& sample) {
  std::array<std::uint32_t, 256> counts{};
  sample.ForEachWindow([&](const char* p, std::uint64_t n) {
    for (std::uint64_t i = 0; i < n; ++i) ++counts[static_cast<unsigned char>(p[i])];
  });
  return counts;
}

// How many starts in the sample pass the word's filter.
std::uint64_t CountCandidates(const Sample& sample, std::string_view word, std::uint64_t probeA, std::uint64_t probeB) {
  std::uint64_t found = 0;
  sample.ForEachWindow([&](const char* p, std::uint64_t n) {
    for (std::uint64_t j = 0; j + word.size() <= n; ++j) found += p[j + probeA] == word[probeA] && p[j + probeB] == word[probeB];
  });
  return found;
}

// The offsets of the word's two rarest bytes, the smaller first; any two
// bytes serve as the filter because the whole word is compared afterwards.
std::pair<std::uint64_t, std::uint64_t> Probes(std::string_view word, const std::array<std::uint32_t, 256>& counts) {
  if (word.size() <= 2) return {0, word.size() - 1};
  auto seen = [&](std::size_t i) { return counts[static_cast<unsigned char>(word[i])]; };
  std::size_t rarest = 0, second = 1;
  if (seen(second) < seen(rarest)) std::swap(rarest, second);
  for (std::size_t i = 2; i < word.size(); ++i) {
    if (seen(i) < seen(rarest)) {
      second = rarest;
      rarest = i;
    } else if (seen(i) < seen(second)) {
      second = i;
    }
  }
  return std::minmax(rarest, second);
}

// The offset of the word's pair of adjacent bytes that the sample suggests
// is rarest, by how often each of its bytes occurs.
std::uint64_t Anchor(std::string_view word, const std::array<std::uint32_t, 256>& counts) {
  std::uint64_t best = 0;
  double rarest = -1;
  for (std::size_t i = 0; i + 1 < word.size(); ++i) {
    const double seen = static_cast<double>(counts[static_cast<unsigned char>(word[i])]) *
                        static_cast<double>(counts[static_cast<unsigned char>(word[i + 1])]);
    if (rarest < 0 || seen < rarest) {
      rarest = seen;
      best = i;
    }
  }
  return best;
}

// Adds the sweep to the group as its next member.
void Join(search::Group& g, search::Sweep& s, std::uint64_t anchor) {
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

}  // namespace

bool ScoreWords(std::string_view bytes, std::span<const std::uint64_t> starts, std::span<std::uint64_t> score,
                std::size_t first, std::size_t last, std::span<const ScoredWord> words, SearchKernel kernel,
                std::size_t blockBytes, SearchPlan plan, std::vector<std::size_t>* scored) {
  if (first >= last || words.empty()) return true;
  using search::Sweep;
  void (*sweep)(Sweep&, const search::Haystack&, std::uint64_t) = search::SweepPortable;
#if defined(__x86_64__) || defined(__i386__)
  if (kernel == SearchKernel::kSse2) sweep = search::SweepSse2;
  if (kernel == SearchKernel::kAvx2 && search::HasAvx2()) sweep = search::SweepAvx2;
#endif

  std::vector<std::pair<std::size_t, std::uint64_t>> hits;
  const search::Haystack hay{bytes.data(), bytes.size(), starts.data(), score.data(), last, &hits};
  const std::uint64_t begin = starts[first], end = starts[last];
  // Each word is copied with room behind it, so that it can be compared a
  // whole vector at a time.
  constexpr std::size_t kRoom = 64;
  const Sample sample(bytes.data(), begin, end);
  const auto counts = CountBytes(sample);
  const double sampled = static_cast<double>(sample.Size());
  std::string copies;
  std::vector<Sweep> sweeps;
  sweeps.reserve(words.size());
  for (const ScoredWord& w : words) {
    const std::uint64_t m = w.word.size();
    if (m == 0 || m > end - begin) continue;
    const auto [probeA, probeB] = Probes(w.word, counts);
    // A word that passes the filter at more than one start in eight nodes
    // goes node by node; a rarer one has its scores added after each block,
    // as they lie too far apart to be in any cache.
    const double perNode = static_cast<double>(CountCandidates(sample, w.word, probeA, probeB)) / sampled *
                           static_cast<double>(end - begin) / static_cast<double>(last - first);
    const bool byNode = plan == SearchPlan::kChoose ? perNode * 8 > 1 : plan == SearchPlan::kByNode;
    const bool later = perNode * 8 <= 1;
    sweeps.push_back(
        Sweep{nullptr, m, w.weight, probeA, probeB, begin, first, starts[first + 1], end - m + 1, byNode, later});
    copies.append(w.word).append(kRoom, '\0');
  }
  for (std::size_t i = 0, at = 0; i < sweeps.size(); at += sweeps[i++].length + kRoom) sweeps[i].word = copies.data() + at;
  // Only rare words' hits pass through `hits`, so only they can be listed,
  // and only while the list stays short.
  bool listing =
      scored && std::all_of(sweeps.begin(), sweeps.end(), [](const Sweep& s) { return s.later && !s.byNode; });
  const std::size_t kMaxListed = (last - first) / 4 + 16;

  // With AVX2 the rare words (all words but the node-by-node ones, for
  // kTogether) are searched eight at a time; they keep their Sweep for the
  // bookkeeping, which the groups reach by pointer.
  std::vector<Sweep> together;
  std::vector<search::Group> groups;
#if defined(__x86_64__) || defined(__i386__)
  if (sweep == search::SweepAvx2 && plan != SearchPlan::kByPosition) {
    auto joins = [&](const Sweep& s) { return !s.byNode && (s.later || plan == SearchPlan::kTogether); };
    std::copy_if(sweeps.begin(), sweeps.end(), std::back_inserter(together), joins);
    std::erase_if(sweeps, joins);
    groups.resize((together.size() + search::Group::kMax - 1) / search::Group::kMax);
    for (std::size_t i = 0; i < together.size(); ++i) {
      search::Group& g = groups[i / search::Group::kMax];
      if (g.size == 0) g.pos = begin;
      Join(g, together[i], Anchor(std::string_view(together[i].word, together[i].length), counts));
    }
  }
#endif
  // Block by block, every word in turn: the block is read from memory once.
  const std::uint64_t block = std::max<std::size_t>(blockBytes, 1);
  for (std::uint64_t from = begin; !sweeps.empty() || !groups.empty(); from += block) {
    const std::uint64_t to = end - from > block ? from + block : end;
#if defined(__x86_64__) || defined(__i386__)
    for (search::Group& g : groups) search::SweepGroupAvx2(g, hay, std::min(to, g.endPos));
    std::erase_if(groups, [](const search::Group& g) { return g.pos >= g.endPos; });
#endif
    for (Sweep& s : sweeps) sweep(s, hay, std::min(to, s.endPos));
    for (const auto& [node, weight] : hits) score[node] += weight;
    if (listing) {
      listing = scored->size() + hits.size() <= kMaxListed;
      for (const auto& hit : hits) scored->push_back(hit.first);
    }
    hits.clear();
    std::erase_if(sweeps, [](const Sweep& s) { return s.pos >= s.endPos; });
  }
  return listing || !scored;
}

}  // namespace murlind
