// SPDX-License-Identifier: GPL-3.0-or-later
// The choice of how an input's words are searched, and the sweeps' set-up.
#include "core/search/word_search.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/search/automaton.h"
#include "core/search/signature_search.h"
#include "core/search/token_search.h"
#include "core/search/token_index.h"
#include "core/search/options.h"
#include "core/search/sweep.h"
#include "core/search/kernels.h"

namespace murlind {

bool ScoreWords(const NodeRange& nodes, std::span<const ScoredWord> words, std::span<std::uint64_t> score,
                std::vector<std::size_t>* listed) {
  return search::ScoreWords(nodes, words, score, listed, search::Options{});
}

namespace search {

bool KeepsRules(std::span<const ScoredWord> words) {
  for (const ScoredWord& w : words)
    if (w.word.empty() || w.word.find(' ') != std::string_view::npos) return false;
  // Today's caller sorts its words by length, then bytes: a glance suffices.
  const auto before = [](const ScoredWord& a, const ScoredWord& b) {
    return a.word.size() != b.word.size() ? a.word.size() < b.word.size() : a.word < b.word;
  };
  if (std::adjacent_find(words.begin(), words.end(), [&](auto& a, auto& b) { return !before(a, b); }) == words.end())
    return true;
  std::vector<std::string_view> sorted;
  sorted.reserve(words.size());
  for (const ScoredWord& w : words) sorted.push_back(w.word);
  std::sort(sorted.begin(), sorted.end());
  return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

namespace {

// Words that break the rules, made to keep all but the one on spaces: each
// distinct word once, weighing what its copies did, and no empty one.
std::vector<ScoredWord> Merged(std::span<const ScoredWord> words) {
  std::vector<ScoredWord> sorted;
  std::copy_if(words.begin(), words.end(), std::back_inserter(sorted), [](const ScoredWord& w) { return !w.word.empty(); });
  std::sort(sorted.begin(), sorted.end(), [](const ScoredWord& a, const ScoredWord& b) { return a.word < b.word; });
  std::vector<ScoredWord> merged;
  for (const ScoredWord& w : sorted) {
    if (!merged.empty() && merged.back().word == w.word)
      merged.back().weight += w.weight;
    else
      merged.push_back(w);
  }
  return merged;
}

}  // namespace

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

// The longest node in [first, last).
std::uint64_t LongestNode(const std::uint64_t* starts, std::size_t first, std::size_t last) {
  std::uint64_t longest = 0;
  for (std::size_t i = first; i < last; ++i) longest = std::max(longest, starts[i + 1] - starts[i]);
  return longest;
}

// Units of the costs below: one automaton step per byte, as measured on
// this program's bench.
constexpr double kPassPerByte = 0.06;  // one vector sweep over a byte

// What sweeping each word (or group of words) and checking its candidates
// costs, up to a little over `cap`: many words need not all be sampled.
double SweepsCost(std::span<const ScoredWord> words, const Sample& sample, const std::array<std::uint32_t, 256>& counts,
                  double bytesPerNode, bool together, double cap) {
  constexpr double kNodeByNode = 0.15;    // the same, node by node
  constexpr double kCandidate = 12;       // a filter hit: the word compared, maybe its node found
  constexpr double kComparedByte = 0.05;  // each further byte of a comparison
  const double sampled = static_cast<double>(std::max<std::uint64_t>(sample.Size(), 1));
  double sweeps = 0;
  for (const ScoredWord& w : words) {
    const auto [a, b] = Probes(w.word, counts);
    const double density = static_cast<double>(CountCandidates(sample, w.word, a, b)) / sampled;
    const double compared = density * kComparedByte * static_cast<double>(w.word.size());
    if (density * bytesPerNode * 8 > 1)
      sweeps += kNodeByNode + compared;
    else
      sweeps += (together ? kPassPerByte / Group::kMax : kPassPerByte) + density * kCandidate + compared;
    if (sweeps > cap) break;
  }
  return sweeps;
}

// How many nodes a search lists before it gives up listing them.
std::size_t MostListed(std::size_t first, std::size_t last) { return (last - first) / 4 + 16; }

// The search of the range's bytes, with the signatures' help where they are kept.
bool ScoreBytes(const NodeRange& nodes, std::vector<ScoredWord> words, std::span<std::uint64_t> score,
                std::vector<std::size_t>* listed, const Options& options) {
  const std::size_t first = nodes.first, last = nodes.last;
  const std::span<const std::uint64_t> starts = nodes.starts;
  const std::string_view bytes = nodes.bytes;
  if (first >= last || words.empty()) return true;
  const std::size_t mostListed = MostListed(first, last);

  const Plan plan = options.plan == Plan::kSignatures || options.plan == Plan::kTokens ? Plan::kChoose : options.plan;

  const std::uint64_t begin = starts[first], end = starts[last];
  const Sample sample(bytes.data(), begin, end);
  const auto counts = CountBytes(sample);
  const Kernel kernel = KernelRuns(options.kernel) ? options.kernel : Kernel::kPortable;
  const double bytesPerNode = static_cast<double>(end - begin) / static_cast<double>(last - first);

  // Words that few nodes may hold are looked for in those nodes alone, when
  // that costs less than the search of them all together would.
  bool listedAll = true;
  // So many words go through one automaton for less than their signatures
  // would cost even to plan.
  constexpr std::size_t kMostPlanned = 2048;
  if (nodes.signatures &&
      ((options.plan == Plan::kChoose && words.size() <= kMostPlanned) || options.plan == Plan::kSignatures)) {
    // Signatures that cost more than the automaton of every word need not be planned.
    std::vector<SignaturePlan> plans =
        PlanSignatures(nodes, words, options.plan == Plan::kChoose, AutomatonCost(words) / kPassPerByte);
    std::vector<SignaturePlan> chosen;
    std::vector<ScoredWord> rest;
    const double cheap = options.plan == Plan::kSignatures ? std::numeric_limits<double>::infinity() : 1.0;
    for (const SignaturePlan& p : plans) (p.k > 0 && p.passes < cheap ? chosen.push_back(p) : rest.push_back(p.word));
    if (options.plan == Plan::kChoose && !chosen.empty()) {
      double apart = 0;
      for (const SignaturePlan& p : chosen) apart += p.passes * kPassPerByte;
      const bool together = kernel == Kernel::kAvx2;
      if (!rest.empty()) {
        const double automaton = AutomatonCost(rest);
        apart += std::min(automaton, SweepsCost(rest, sample, counts, bytesPerNode, together, automaton));
      }
      const double automaton = AutomatonCost(words);
      if (apart >= std::min(automaton, SweepsCost(words, sample, counts, bytesPerNode, together, automaton))) {
        chosen.clear();
        rest = words;
      }
    }
    if (!chosen.empty()) {
      ScoreSink sink{score.data(), listed, mostListed, listed != nullptr};
      ScoreSignatures(nodes, chosen, sink);
      listedAll = sink.listing || !listed;
      words = std::move(rest);
      if (words.empty()) return listedAll;
    }
  }
  const bool automaton =
      plan == Plan::kAutomaton ||
      (plan == Plan::kChoose && SweepsCost(words, sample, counts, bytesPerNode, kernel == Kernel::kAvx2, 1) > 1);
  if (automaton) {
    const WordAutomaton all(words, DenseCells(words));
    ScoreSink sink{score.data(), listed, mostListed, listed != nullptr};
    all.Score(bytes, starts.data(), first, last, sink);
    return listedAll && (sink.listing || !listed);
  }

  void (*sweep)(Sweep&, const Haystack&, std::uint64_t) = SweepPortable;
#if defined(__x86_64__) || defined(__i386__)
  if (kernel == Kernel::kSse2) sweep = SweepSse2;
  if (kernel == Kernel::kAvx2) sweep = SweepAvx2;
#endif

  std::vector<std::pair<std::size_t, std::uint64_t>> hits;
  const Haystack hay{bytes.data(), bytes.size(), starts.data(), score.data(), last, &hits};
  // Each word is copied with room behind it, so that it can be compared a
  // whole vector at a time.
  constexpr std::size_t kRoom = 64;
  const double sampled = static_cast<double>(sample.Size());
  std::string copies;
  std::vector<Sweep> sweeps;
  sweeps.reserve(words.size());
  for (const ScoredWord& w : words) {
    const std::uint64_t m = w.word.size();
    if (m > end - begin) continue;
    const auto [probeA, probeB] = Probes(w.word, counts);
    // A word that passes the filter at more than one start in eight nodes
    // goes node by node; a rarer one has its scores added after each block,
    // as they lie too far apart to be in any cache.
    const double perNode = static_cast<double>(CountCandidates(sample, w.word, probeA, probeB)) / sampled *
                           static_cast<double>(end - begin) / static_cast<double>(last - first);
    const bool byNode = plan == Plan::kChoose ? perNode * 8 > 1 : plan == Plan::kByNode;
    const bool afterBlock = perNode * 8 <= 1;
    sweeps.push_back(
        Sweep{nullptr, m, w.weight, probeA, probeB, begin, first, starts[first + 1], end - m + 1, byNode, afterBlock});
    copies.append(w.word).append(kRoom, '\0');
  }
  for (std::size_t i = 0, at = 0; i < sweeps.size(); at += sweeps[i++].length + kRoom) sweeps[i].word = copies.data() + at;
  // Only rare words' hits pass through `hits`, so only they can be listed,
  // and only while the list stays short.
  bool listing = listed && std::all_of(sweeps.begin(), sweeps.end(),
                                       [](const Sweep& s) { return s.scoreAfterBlock && !s.byNode; });

  // With AVX2 the rare words (all words but the node-by-node ones, for
  // kTogether) are searched eight at a time; they keep their Sweep for the
  // bookkeeping, which the groups reach by pointer.
  std::vector<Sweep> together;
  std::vector<Group> groups;
#if defined(__x86_64__) || defined(__i386__)
  if (sweep == SweepAvx2 && plan != Plan::kByPosition) {
    auto joins = [&](const Sweep& s) { return !s.byNode && (s.scoreAfterBlock || plan == Plan::kTogether); };
    std::copy_if(sweeps.begin(), sweeps.end(), std::back_inserter(together), joins);
    std::erase_if(sweeps, joins);
    groups.resize((together.size() + Group::kMax - 1) / Group::kMax);
    for (std::size_t i = 0; i < together.size(); ++i) {
      Group& g = groups[i / Group::kMax];
      if (g.size == 0) g.pos = begin;
      Join(g, together[i], Anchor(std::string_view(together[i].word, together[i].length), counts));
    }
  }
#endif
  // Block by block, every word in turn: the block is read from memory once.
  ScoreSink sink{score.data(), listed, mostListed, listing};
  const std::uint64_t block = std::max<std::size_t>(options.blockBytes, 1);
  for (std::uint64_t from = begin; !sweeps.empty() || !groups.empty(); from += block) {
    const std::uint64_t to = end - from > block ? from + block : end;
#if defined(__x86_64__) || defined(__i386__)
    for (Group& g : groups) SweepGroupAvx2(g, hay, std::min(to, g.endPos));
    std::erase_if(groups, [](const Group& g) { return g.pos >= g.endPos; });
#endif
    for (Sweep& s : sweeps) sweep(s, hay, std::min(to, s.endPos));
    for (const auto& [node, weight] : hits) sink.Add(node, weight);
    hits.clear();
    std::erase_if(sweeps, [](const Sweep& s) { return s.pos >= s.endPos; });
  }
  return listedAll && (sink.listing || !listed);
}

}  // namespace

bool ScoreWords(const NodeRange& nodes, std::span<const ScoredWord> allWords, std::span<std::uint64_t> score,
                std::vector<std::size_t>* listed, const Options& options) {
  const bool keepsRules = KeepsRules(allWords);
  assert(keepsRules);
  const std::size_t first = nodes.first, last = nodes.last;
  if (first >= last || allWords.empty()) return true;
  std::vector<ScoredWord> words = keepsRules ? std::vector<ScoredWord>(allWords.begin(), allWords.end()) : Merged(allWords);
  // A word with a space is in no token: it is searched in the bytes alone.
  std::vector<ScoredWord> spaced;
  if (!keepsRules)
    std::erase_if(words, [&](const ScoredWord& w) {
      const bool space = w.word.find(' ') != std::string_view::npos;
      if (space) spaced.push_back(w);
      return space;
    });
  // A word longer than every node is in none: it costs nothing further.
  constexpr std::size_t kLong = 16;
  if (std::any_of(words.begin(), words.end(), [](const ScoredWord& w) { return w.word.size() > kLong; })) {
    const std::uint64_t longest = LongestNode(nodes.starts.data(), first, last);
    std::erase_if(words, [&](const ScoredWord& w) { return w.word.size() > longest; });
  }
  std::erase_if(words, [](const ScoredWord& w) { return w.word.empty(); });
  if (words.empty() && spaced.empty()) return true;

  const bool tokens = nodes.tokens && !nodes.tokens->empty() && nodes.tokens->nodes() > first &&
                      (options.plan == Plan::kChoose || options.plan == Plan::kTokens);
  if (!tokens) {
    words.insert(words.end(), spaced.begin(), spaced.end());
    return ScoreBytes(nodes, std::move(words), score, listed, options);
  }
  bool listedSpaced = true;
  if (!spaced.empty()) listedSpaced = ScoreBytes(nodes, std::move(spaced), score, listed, options);
  if (words.empty()) return listedSpaced;
  // The nodes learned since the index was built are searched in their bytes.
  const std::size_t indexed = std::min(last, nodes.tokens->nodes());
  NodeRange learned = nodes, old = nodes;
  learned.first = old.last = indexed;
  bool listedAll = ScoreBytes(learned, words, score, listed, options);
  // A few words are cheap to plan in the signatures, which may find them for
  // less than their holders cost, as when most nodes repeat the one before.
  constexpr std::size_t kFewWords = 16;
  std::vector<double> bytesCost;
  if (options.plan == Plan::kChoose && old.signatures && words.size() <= kFewWords) {
    const double bytes = static_cast<double>(old.starts[old.last] - old.starts[old.first]);
    for (const SignaturePlan& p : PlanSignatures(old, words, true))
      bytesCost.push_back(p.k > 0 ? p.passes * kPassPerByte * bytes : std::numeric_limits<double>::infinity());
  }
  ScoreSink sink{score.data(), listed, MostListed(first, indexed), listed != nullptr};
  std::vector<ScoredWord> rest = ScoreTokens(*nodes.tokens, old, words, options.plan == Plan::kTokens, sink, bytesCost);
  listedAll = listedAll && (sink.listing || !listed);
  return ScoreBytes(old, std::move(rest), score, listed, options) && listedAll && listedSpaced;
}

}  // namespace search
}  // namespace murlind
