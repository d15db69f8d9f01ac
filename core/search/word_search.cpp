// SPDX-License-Identifier: GPL-3.0-or-later
// The word search's entry: the words' rules, then the plan, then each part
// of the plan run by the way it names.
#include "core/search/word_search.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <utility>
#include <vector>

#include "core/search/automaton.h"
#include "core/search/cost_model.h"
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

// Runs one part of the plan: each way over the words the plan gives it.
void RunPart(const NodeRange& nodes, const PartPlan& part, std::span<const ScoredWord> words, MeasuredStatistics& stats,
             const Options& options, ScoreSink& sink) {
  NodeRange range = nodes;
  range.first = part.first;
  range.last = part.last;
  std::vector<TokenWord> walked;
  std::vector<SignaturePlan> signatures;
  std::vector<ScoredWord> automaton;
  std::vector<SweptWord> swept;
  for (const WordPlan& w : part.words) {
    switch (w.way) {
      case Way::kNone: break;
      case Way::kTokens: walked.push_back(stats.TakeTokens(w.word)); break;
      case Way::kSignatures: signatures.push_back(stats.SignaturePlanOf(part.first, part.last, w.word)); break;
      case Way::kAutomaton: automaton.push_back(words[w.word]); break;
      default: swept.push_back({words[w.word], w.way, w.rare}); break;
    }
  }
  if (!walked.empty()) AddHolders(*nodes.tokens, walked, part.first, part.last, sink);
  if (!signatures.empty()) ScoreSignatures(range, signatures, sink);
  if (!automaton.empty())
    WordAutomaton(automaton, cost::DenseCells(automaton)).Score(nodes.bytes, nodes.starts.data(), part.first, part.last, sink);
  if (!swept.empty()) SweepWords(range, swept, stats.ByteCounts(part.first, part.last), options, sink);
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
  for (const PartPlan& part : plan.parts) RunPart(nodes, part, words, stats, options, sink);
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
