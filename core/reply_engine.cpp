#include "core/reply_engine.h"

#include <algorithm>

#include "core/word_search.h"

namespace murlind {
namespace {

constexpr Cp1251Text kYouPrefix{"Вы:"};
constexpr Cp1251Text kMurlindPrefix{"Мурлинд:"};

// Adds the word's length to every node in [first, last) whose text holds it,
// sweeping the nodes' bytes, which lie together in node order, in one pass.
void ScoreWord(std::string_view bytes, std::span<const std::uint64_t> starts, std::span<std::uint64_t> score,
               NodeIndex first, NodeIndex last, std::string_view word) {
  const std::uint64_t w = word.size();
  std::uint64_t pos = starts[first];
  const std::uint64_t end = starts[last];
  NodeIndex i = first;
  while (end - pos >= w) {
    const std::size_t found = FindWord(bytes.substr(pos, end - pos), word);
    if (found == std::string_view::npos) break;
    const std::uint64_t hit = pos + found;
    if (hit >= starts[i + 1]) {
      // The node that holds the hit: the last one starting at or before it.
      i = static_cast<NodeIndex>(std::upper_bound(starts.begin() + i + 1, starts.begin() + last + 1, hit) -
                                 starts.begin()) - 1;
    }
    // A hit that runs over the node's end belongs to no node; neither can a
    // later start in the same node, so the sweep goes on with the next one.
    if (hit + w <= starts[i + 1]) score[i] += w;
    pos = starts[++i];
  }
}

}  // namespace

void ScorePhrases(PhraseMemory& memory, std::string_view input) {
  if (!memory.loaded()) return;
  const NodeIndex newest = *memory.head();
  auto score = memory.scores();
  std::fill(score.begin() + 1, score.begin() + static_cast<std::ptrdiff_t>(newest) + 1, 0);
  if (newest < 2) return;  // no node lies between head and the greeting
  std::string_view rest = input;
  while (!rest.empty()) {
    const std::size_t space = rest.find(' ');
    const std::string_view word = rest.substr(0, space);
    if (!word.empty()) ScoreWord(memory.bytes(), memory.starts(), score, 1, newest, word);
    rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
  }
}

std::optional<NodeIndex> ChooseByScore(const PhraseMemory& memory) {
  if (!memory.loaded()) return std::nullopt;
  auto score = memory.scores();
  // On equal scores the older node wins, so the first maximum by age is it.
  NodeIndex best = 0;
  std::uint64_t bestScore = 0;
  for (NodeIndex i = 1, newest = *memory.head(); i <= newest; ++i) {
    if (score[i] > bestScore) {
      bestScore = score[i];
      best = i;
    }
  }
  if (bestScore == 0) return std::nullopt;
  return best;
}

std::string Respond(PhraseMemory& memory, std::string_view input, const AppendLine& transcript,
                    const CountChanged& onCountChanged, const Clock& clock) {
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
