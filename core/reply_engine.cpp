// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reply_engine.h"

#include <algorithm>
#include <vector>

#include "core/input_rule.h"
#include "core/word_search.h"

namespace murlind {
namespace {

constexpr Cp1251Text kYouPrefix{"Вы:"};
constexpr Cp1251Text kMurlindPrefix{"Мурлинд:"};

// The input's non-empty words, each once, with its length times the number of
// times it occurs: a word that occurs twice counts twice, but is searched once.
std::vector<ScoredWord> DistinctWords(std::string_view input) {
  std::vector<ScoredWord> words;
  std::string_view rest = input;
  while (!rest.empty()) {
    const std::size_t space = rest.find(' ');
    const std::string_view word = rest.substr(0, space);
    if (!word.empty()) words.push_back({word, word.size()});
    rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
  }
  std::sort(words.begin(), words.end(), [](const ScoredWord& a, const ScoredWord& b) { return a.word < b.word; });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (kept > 0 && words[kept - 1].word == words[i].word)
      words[kept - 1].weight += words[i].weight;
    else
      words[kept++] = words[i];
  }
  words.resize(kept);
  return words;
}

}  // namespace

void ScorePhrases(PhraseMemory& memory, std::string_view input) {
  if (!memory.loaded()) return;
  const NodeIndex newest = *memory.head();
  std::span<std::uint64_t> score = memory.score_;
  if (memory.scoredKnown_) {
    for (NodeIndex i : memory.scored_) score[i] = 0;
  } else {
    std::fill(score.begin() + 1, score.begin() + static_cast<std::ptrdiff_t>(newest) + 1, 0);
  }
  memory.scored_.clear();
  memory.scoredKnown_ = true;
  if (newest < 2) return;  // no node lies between head and the greeting
  const std::vector<ScoredWord> words = DistinctWords(input);
  memory.scoredKnown_ = ScoreWords(memory.bytes(), memory.starts(), score, 1, newest, words, BestKernel(),
                                   kSearchBlockBytes, SearchPlan::kChoose, &memory.scored_);
}

std::optional<NodeIndex> ChooseByScore(const PhraseMemory& memory) {
  if (!memory.loaded()) return std::nullopt;
  std::span<const std::uint64_t> score = memory.score_;
  // On equal scores the older node wins, so the first maximum by age is it.
  NodeIndex best = 0;
  std::uint64_t bestScore = 0;
  if (memory.scoredKnown_) {
    for (NodeIndex i : memory.scored_) {
      if (score[i] > bestScore || (score[i] == bestScore && i < best)) {
        bestScore = score[i];
        best = i;
      }
    }
  } else {
    for (NodeIndex i = 1, newest = *memory.head(); i <= newest; ++i) {
      if (score[i] > bestScore) {
        bestScore = score[i];
        best = i;
      }
    }
  }
  if (bestScore == 0) return std::nullopt;
  return best;
}

std::string Respond(PhraseMemory& memory, std::string_view typed, const AppendLine& transcript,
                    const CountChanged& onCountChanged, const Clock& clock) {
  const std::string input = OneLineInput(typed);
  std::string line(kYouPrefix.view());
  line += input;
  transcript(line);

  if (!memory.FindPhrase(input)) memory.LearnPhrase(input, onCountChanged);

  ScorePhrases(memory, input);
  NodeIndex chosen;
  if (auto best = ChooseByScore(memory)) {
    chosen = *best;
  } else {
    // Walk n steps from head: the nodes within count - 1 steps can be drawn.
    chosen = *memory.head() - static_cast<NodeIndex>(DrawSteps(clock(), memory.count()));
  }
  std::string reply(memory.text(chosen));

  line.assign(kMurlindPrefix.view());
  line += reply;
  transcript(line);
  return reply;
}

}  // namespace murlind
