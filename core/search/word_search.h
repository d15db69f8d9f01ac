// SPDX-License-Identifier: GPL-3.0-or-later
// Searching an input's words in every phrase: which phrases hold which word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace murlind {

class PhraseSignatures;
class TokenIndex;

// One distinct word of the input and what it adds to every phrase holding
// it: its length times the number of times the input holds it.
struct ScoredWord {
  std::string_view word;  // not empty
  std::uint64_t weight;
};

// The phrases searched: node i's text is bytes[starts[i], starts[i + 1]),
// for i in [first, last). The nodes lie in the buffer side by side, so one
// pass over the bytes serves them all.
struct NodeRange {
  std::string_view bytes;
  std::span<const std::uint64_t> starts;
  std::size_t first, last;
  // Every node's byte pairs, from node 0 on, when they are kept: a word few
  // nodes may hold is then looked for in those nodes alone.
  const PhraseSignatures* signatures = nullptr;
  // The distinct tokens of nodes [0, tokens->nodes()) and their holders,
  // when kept: a word is then searched in the tokens, not in every byte.
  const TokenIndex* tokens = nullptr;
};

// Adds each word's weight to the score of every node in the range whose
// text holds the word as a contiguous run of bytes, once per node.
//
// With `listed`, the nodes it adds to are appended to it, each once, while
// they are few, and it returns whether every one was: a caller can then
// clear and choose among those alone. Every node in `listed` had score 0
// before.
bool ScoreWords(const NodeRange& nodes, std::span<const ScoredWord> words, std::span<std::uint64_t> score,
                std::vector<std::size_t>* listed = nullptr);

}  // namespace murlind
