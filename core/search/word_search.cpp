// SPDX-License-Identifier: GPL-3.0-or-later
// The word search's entry: the words' rules, then the plan, then each part
// of the plan run by the way it names.
#include "core/search/word_search.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "core/search/automaton.h"
#include "core/search/cost_model.h"
#include "core/search/fork_join.h"
#include "core/search/options.h"
#include "core/search/planner.h"
#include "core/search/signature_search.h"
#include "core/search/statistics.h"
#include "core/search/sweep_search.h"
#include "core/search/token_index.h"
#include "core/search/token_search.h"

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

// Words that break the rules, made to keep all but the one on spaces (which
// the planner keeps away from the token index): each distinct word once,
// weighing what its copies did, and no empty one.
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

// The words worth searching: a word longer than every node is in none.
std::vector<ScoredWord> Searched(const NodeRange& nodes, std::span<const ScoredWord> given) {
  const bool keepsRules = KeepsRules(given);
  assert(keepsRules);
  std::vector<ScoredWord> words = keepsRules ? std::vector<ScoredWord>(given.begin(), given.end()) : Merged(given);
  if (std::any_of(words.begin(), words.end(), [](const ScoredWord& w) { return w.word.size() > cost::kLongWord; })) {
    std::uint64_t longest = 0;
    for (std::size_t i = nodes.first; i < nodes.last; ++i)
      longest = std::max(longest, nodes.starts[i + 1] - nodes.starts[i]);
    std::erase_if(words, [&](const ScoredWord& w) { return w.word.size() > longest; });
  }
  return words;
}

// Whether a search by this plan can list the nodes it adds to: the sweeps
// of common words add straight to the scores.
bool CanList(const SearchPlan& plan) {
  for (const PartPlan& part : plan.parts)
    for (const WordPlan& w : part.words)
      if (w.way == Way::kByNode || ((w.way == Way::kByPosition || w.way == Way::kGrouped) && !w.rare)) return false;
  return true;
}

// One part of the plan made ready to run on any slice of its nodes: what
// each way needs, measured and built once, on the calling thread, and only
// read while the slices run.
struct PartWork {
  NodeRange range;  // the part's nodes
  std::vector<TokenWord> walked;
  std::optional<TokenWalk> walk;
  std::vector<SignaturePlan> signatures;
  std::optional<WordAutomaton> automaton;
  std::vector<SweptWord> swept;
  std::array<std::uint32_t, 256> counts{};
  double steps = 0;  // what the part costs, as the plan priced it
};

// The part's ways and their words, and what they cost in steps: a walk its
// holders, a way of the bytes its passes over them.
void Prepare(const PartPlan& part, std::span<const ScoredWord> words, MeasuredStatistics& stats, PartWork& work) {
  const double bytes = stats.Bytes(part.first, part.last);
  std::vector<ScoredWord> automaton;
  for (const WordPlan& w : part.words) {
    switch (w.way) {
      case Way::kNone: break;
      case Way::kTokens:
        work.walked.push_back(stats.TakeTokens(w.word));
        work.steps += w.cost;
        break;
      case Way::kSignatures:
        work.signatures.push_back(stats.SignaturePlanOf(part.first, part.last, w.word));
        work.steps += std::max(w.cost, 0.01) * cost::kPassPerByte * bytes;
        break;
      case Way::kAutomaton: automaton.push_back(words[w.word]); break;
      default:
        work.swept.push_back({words[w.word], w.way, w.rare});
        work.steps += (w.way == Way::kByNode ? cost::kNodeByNodePerByte : cost::kPassPerByte) * bytes;
        break;
    }
  }
  if (!work.walked.empty()) work.walk.emplace(*work.range.tokens, work.walked, part.first, part.last);
  if (!automaton.empty()) {
    work.automaton.emplace(automaton, cost::DenseCells(automaton));
    work.steps += cost::AutomatonCost(automaton) * bytes;
  }
  if (!work.swept.empty()) work.counts = stats.ByteCounts(part.first, part.last);
}

// Runs the part's ways over the slice [first, last) of its nodes, adding
// to the scores of those nodes alone.
void RunSlice(const PartWork& work, std::size_t first, std::size_t last, const Options& options, ScoreSink& sink) {
  NodeRange range = work.range;
  range.first = first;
  range.last = last;
  if (work.walk) AddHolders(*work.walk, first, last, sink);
  if (!work.signatures.empty()) {
    std::vector<SignaturePlan> plans = work.signatures;  // each slice carries repeats over its own blocks
    ScoreSignatures(range, plans, sink);
  }
  if (work.automaton) work.automaton->Score(range.bytes, range.starts.data(), first, last, sink);
  if (!work.swept.empty()) SweepWords(range, work.swept, work.counts, options, sink);
}

// How many slices the part is cut into: up to cost::kSlicesPerThread per
// thread, so that the threads that are done take over from one held up on
// a busy machine, each slice worth more than handing it to a thread, and
// no more than the nodes allow.
std::size_t SliceCount(const PartWork& work, const Options& options) {
  const std::size_t nodes = work.range.last - work.range.first;
  const std::size_t threads = options.threads == 0 ? ForkJoinPool::Shared().threads() : options.threads;
  if (threads <= 1) return 1;
  if (options.smallestSlice > 0) return std::clamp<std::size_t>(nodes / options.smallestSlice, 1, threads);
  const double perSlice =
      cost::kSliceSteps +
      (work.automaton ? static_cast<double>(work.automaton->footprint()) * cost::kSliceStepsPerTableByte : 0);
  const auto worth = static_cast<std::size_t>(work.steps / perSlice);
  return std::clamp<std::size_t>(std::min(worth, nodes / cost::kSliceAlign), 1, threads * cost::kSlicesPerThread);
}

// The bounds of up to `count` slices of the part, of about equal bytes (or
// nodes, for a walk alone), those inside the part at multiples of `align`.
// Slices that come out empty are dropped.
std::vector<std::size_t> SliceBounds(const PartWork& work, std::size_t count, std::size_t align) {
  const NodeRange& r = work.range;
  const bool byBytes = work.automaton || !work.signatures.empty() || !work.swept.empty();
  const std::uint64_t* const starts = r.starts.data();
  std::vector<std::size_t> bounds{r.first};
  for (std::size_t k = 1; k < count; ++k) {
    std::size_t at;
    if (byBytes) {
      const std::uint64_t target = starts[r.first] + (starts[r.last] - starts[r.first]) / count * k;
      at = static_cast<std::size_t>(std::upper_bound(starts + r.first, starts + r.last + 1, target) - starts) - 1;
    } else {
      at = r.first + (r.last - r.first) / count * k;
    }
    at = at / align * align;
    if (at > bounds.back() && at < r.last) bounds.push_back(at);
  }
  bounds.push_back(r.last);
  return bounds;
}

// A slice's sink and list, each on cache lines of its own: the threads
// write them at every node they list.
struct alignas(64) SliceSink {
  ScoreSink sink;
  std::vector<std::size_t> list;
};

// Runs the part, cut into slices run side by side (fork-join over node
// slices): each slice adds to its own nodes' scores alone, so no two share
// a score, and lists them in a list of its own. The part's listing holds
// when every slice's did and all of them fit together. Slices meet at
// whole blocks of the signatures, which are whole words of their bit masks;
// a test's tiny slices meet anywhere.
void RunPart(const PartWork& work, const Options& options, ScoreSink& sink) {
  const std::size_t count = SliceCount(work, options);
  const std::vector<std::size_t> bounds =
      count > 1 ? SliceBounds(work, count, options.smallestSlice > 0 ? 1 : cost::kSliceAlign)
                : std::vector<std::size_t>{work.range.first, work.range.last};
  const std::size_t slices = bounds.size() - 1;
  if (slices == 1) return RunSlice(work, work.range.first, work.range.last, options, sink);
  // A slice lists up to twice its share of the room: one that lists more
  // would most likely leave the listing too long once they are merged, and
  // goes on the faster for not listing.
  const std::size_t room = sink.listing ? sink.mostListed - std::min(sink.mostListed, sink.listed->size()) : 0;
  const double nodes = static_cast<double>(work.range.last - work.range.first);
  std::vector<SliceSink> sinks(slices);
  for (std::size_t k = 0; k < slices; ++k) {
    const double share = 2 * static_cast<double>(room) * static_cast<double>(bounds[k + 1] - bounds[k]) / nodes;
    sinks[k].sink = {sink.score, &sinks[k].list, std::min(room, static_cast<std::size_t>(share) + 16), sink.listing};
  }
  ForkJoinPool::Shared().Run(slices, [&](std::size_t k) { RunSlice(work, bounds[k], bounds[k + 1], options, sinks[k].sink); });
  if (!sink.listing) return;
  std::size_t listed = 0;
  for (const SliceSink& s : sinks) {
    sink.listing = sink.listing && s.sink.listing;
    listed += s.list.size();
  }
  sink.listing = sink.listing && listed <= room;
  if (sink.listing)
    for (const SliceSink& s : sinks) sink.listed->insert(sink.listed->end(), s.list.begin(), s.list.end());
}

}  // namespace

bool ScoreWords(const NodeRange& nodes, std::span<const ScoredWord> given, std::span<std::uint64_t> score,
                std::vector<std::size_t>* listed, const Options& options) {
  if (nodes.first >= nodes.last || given.empty()) return true;
  const std::vector<ScoredWord> words = Searched(nodes, given);
  if (words.empty()) return true;
  const Kernel kernel = KernelRuns(options.kernel) ? options.kernel : Kernel::kPortable;
  MeasuredStatistics stats(nodes, words, kernel);
  const SearchPlan plan = PlanSearch(words, nodes.first, nodes.last, stats, options.plan);
  ScoreSink sink{score.data(), listed, cost::MostListed(nodes.first, nodes.last), listed && CanList(plan)};
  for (const PartPlan& part : plan.parts) {
    PartWork work;
    work.range = nodes;
    work.range.first = part.first;
    work.range.last = part.last;
    Prepare(part, words, stats, work);
    RunPart(work, options, sink);
  }
  return sink.listing || !listed;
}

std::string DescribePlan(const NodeRange& nodes, std::span<const ScoredWord> given, const Options& options) {
  if (nodes.first >= nodes.last || given.empty()) return "nothing to search\n";
  const std::vector<ScoredWord> words = Searched(nodes, given);
  const Kernel kernel = KernelRuns(options.kernel) ? options.kernel : Kernel::kPortable;
  MeasuredStatistics stats(nodes, words, kernel);
  return Describe(PlanSearch(words, nodes.first, nodes.last, stats, options.plan), words);
}

}  // namespace search
}  // namespace murlind
