// SPDX-License-Identifier: GPL-3.0-or-later
// Looking for words in the distinct tokens, then adding to the nodes that hold the tokens found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/search/token_index.h"
#include "core/search/types.h"

namespace murlind::search {

// One word's tokens, and what walking their holders costs, in steps.
struct TokenWord {
  ScoredWord word;
  std::vector<std::uint32_t> tokens;
  double cost = 0;
};

// Each word's tokens: the distinct tokens that hold it, found by one
// automaton pass over the index's dictionary. A word in no token has none.
std::vector<TokenWord> FindTokens(const TokenIndex& index, std::span<const ScoredWord> words);

// What a walk of the words' holders over the nodes [first, last), all of
// them indexed, needs whatever slice of them it runs on: the tokens the
// words hold, each once, and each word's uses of them. Made once, then
// read by every slice's walk at once.
struct TokenWalk {
  // The uses of a word end a few entries early, for the look-ahead.
  static constexpr std::size_t kAhead = 4;
  TokenWalk(const TokenIndex& index, std::span<const TokenWord> words, std::size_t first, std::size_t last);

  const TokenIndex& index;
  std::span<const TokenWord> words;
  std::size_t first, last;
  std::vector<std::uint32_t> tokens;  // ascending, the order of their codes
  std::vector<std::uint32_t> uses;    // word w's tokens, by their place in `tokens`, from[w] to from[w + 1]
  std::vector<std::size_t> from;
  std::uint64_t holders = 0, weights = 0;
  double visits = 0;  // the words' holders, a node once per token of a word
};

// Adds each word's weight once to each node in [first, last), a slice of
// the walk's nodes, that holds one of its tokens.
void AddHolders(const TokenWalk& walk, std::size_t first, std::size_t last, ScoreSink& sink);

}  // namespace murlind::search
