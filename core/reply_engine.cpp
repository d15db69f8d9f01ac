// SPDX-License-Identifier: GPL-3.0-or-later
// The exchange's steps in order, and the scores it keeps.
#include "core/reply_engine.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <tuple>
#include <utility>
#include <vector>

#include "core/input_rule.h"
#include "core/platform/system_calls.h"
#include "core/search/fork_join.h"
#include "core/search/options.h"
#include "core/search/word_search.h"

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
  // By length first, so that long words of different lengths are never compared.
  std::sort(words.begin(), words.end(), [](const ScoredWord& a, const ScoredWord& b) {
    return a.word.size() != b.word.size() ? a.word.size() < b.word.size() : a.word < b.word;
  });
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

void PhraseScores::Free::operator()(std::uint64_t* p) const noexcept {
  if (mapped != 0)
    os::UnmapPages(p, mapped);
  else
    std::free(p);
}

namespace {

// Scores of more than this many bytes take pages of their own, large ones.
constexpr std::size_t kMappedScores = std::size_t{4} << 20;
constexpr std::size_t kLargePage = std::size_t{2} << 20;

// A big memory's scores are cleared and read in parts on the search's
// threads, as one thread takes 6-8 ms over the 80 MB of 10M phrases': the
// parts [0, n) is cut into, of a million scores at least.
std::size_t PartsOf(std::size_t n) {
  constexpr std::size_t kPart = std::size_t{1} << 20;
  return std::max<std::size_t>(1, std::min<std::size_t>(n / kPart, search::ForkJoinPool::Shared().threads()));
}

// Runs f(k, from, to) for each of the `parts` parts [from, to) of [0, n).
template <class F>
void RunParts(std::size_t n, std::size_t parts, F&& f) {
  if (parts == 1) return f(std::size_t{0}, std::size_t{0}, n);
  search::ForkJoinPool::Shared().Run(parts, [&](std::size_t k) { f(k, n * k / parts, n * (k + 1) / parts); });
}

void ClearAll(std::uint64_t* score, std::size_t n) {
  RunParts(n, PartsOf(n), [&](std::size_t, std::size_t from, std::size_t to) {
    std::memset(score + from, 0, (to - from) * sizeof(std::uint64_t));
  });
}

}  // namespace

std::unique_ptr<std::uint64_t[], PhraseScores::Free> PhraseScores::ZeroedScores(std::size_t capacity) {
  const std::size_t bytes = capacity * sizeof(std::uint64_t);
  if (bytes >= kMappedScores) {
    const std::size_t mapped = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    if (void* pages = os::MapPages(mapped)) {
      os::AdviseHugePages(pages, mapped);
      return {static_cast<std::uint64_t*>(pages), Free{mapped}};
    }
  }
  return {static_cast<std::uint64_t*>(std::calloc(capacity, sizeof(std::uint64_t))), Free{}};
}

void PhraseScores::Clear(std::size_t nodes) {
  if (nodes > capacity_) {
    // A new zeroed block: nothing of the old one needs clearing.
    const std::size_t capacity = nodes + nodes / 8 + 64;
    score_.reset();  // the old block goes first: the two are never held at once
    score_ = ZeroedScores(capacity);
    if (!score_) {
      capacity_ = size_ = 0;
      throw std::bad_alloc();
    }
    capacity_ = capacity;
  } else if (listedAll_) {
    for (NodeIndex i : listed_) score_[i] = 0;
  } else {
    ClearAll(score_.get(), size_);
  }
  size_ = nodes;
  listed_.clear();
  listedAll_ = true;
}

namespace {

// The nodes an exchange scores: every one between head and the greeting.
NodeRange InnerNodes(const PhraseMemory& memory) {
  return {memory.bytes(), memory.starts(), 1, *memory.head(), memory.signatures(), memory.tokens()};
}

}  // namespace

void PhraseScores::Score(const PhraseMemory& memory, std::string_view input) {
  Clear(memory.size());
  if (!memory.loaded()) return;
  if (*memory.head() < 2) return;  // no node lies between head and the greeting
  const std::vector<ScoredWord> words = DistinctWords(input);
  listedAll_ = false;  // until the search says otherwise: it may stop part-way
  listedAll_ = search::ScoreWords(InnerNodes(memory), words, {score_.get(), size_}, &listed_, options_);
}

std::string DescribeSearch(const PhraseMemory& memory, std::string_view input, const search::Options& options) {
  if (!memory.loaded() || *memory.head() < 2) return "no node to search\n";
  return search::DescribePlan(InnerNodes(memory), DistinctWords(input), options);
}

namespace {

// The highest score of nodes [from, to) and the oldest node that has it.
std::pair<std::uint64_t, NodeIndex> BestIn(const std::uint64_t* score, NodeIndex from, NodeIndex to) {
  std::pair<std::uint64_t, NodeIndex> best{0, 0};
  for (NodeIndex i = from; i < to; ++i)  // in order, so a tie keeps the older
    if (score[i] > best.first) best = {score[i], i};
  return best;
}

// The same over every node but the greeting.
std::pair<std::uint64_t, NodeIndex> BestOfAll(const std::uint64_t* score, std::size_t n) {
  const std::size_t parts = PartsOf(n);
  if (parts == 1) return BestIn(score, 1, n);
  std::vector<std::pair<std::uint64_t, NodeIndex>> best(parts);
  RunParts(n, parts, [&](std::size_t k, std::size_t from, std::size_t to) {
    best[k] = BestIn(score, std::max<std::size_t>(1, from), to);
  });
  std::pair<std::uint64_t, NodeIndex> all{0, 0};
  for (const auto& b : best)  // parts in order: a tie keeps the older
    if (b.first > all.first) all = b;
  return all;
}

}  // namespace

std::optional<NodeIndex> PhraseScores::Best() const {
  // The one choice: on equal scores the older node wins.
  NodeIndex best = 0;
  std::uint64_t bestScore = 0;
  if (listedAll_) {
    for (NodeIndex i : listed_) {
      if (score_[i] > bestScore || (score_[i] == bestScore && i < best)) {
        bestScore = score_[i];
        best = i;
      }
    }
  } else {
    std::tie(bestScore, best) = BestOfAll(score_.get(), size_);
  }
  if (bestScore == 0) return std::nullopt;
  return best;
}

std::string Respond(PhraseMemory& memory, PhraseScores& scores, std::string_view typed, const AppendLine& transcript,
                    const CountChanged& onCountChanged, const Clock& clock) {
  const std::string input = OneLineInput(typed);
  std::string line(kYouPrefix.view());
  line += input;
  transcript(line);

  if (!memory.FindPhrase(input)) memory.LearnPhrase(input, onCountChanged);

  scores.Score(memory, input);
  NodeIndex chosen;
  if (auto best = scores.Best()) {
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

std::string Respond(PhraseMemory& memory, std::string_view input, const AppendLine& transcript,
                    const CountChanged& onCountChanged, const Clock& clock) {
  PhraseScores scores;
  return Respond(memory, scores, input, transcript, onCountChanged, clock);
}

}  // namespace murlind
