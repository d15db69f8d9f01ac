// SPDX-License-Identifier: GPL-3.0-or-later
// Looking for words in the distinct tokens, then adding to the nodes that hold the tokens found.
#pragma once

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

// Adds each word's weight once to each node in [first, last), all of them
// indexed, that holds one of its tokens.
void AddHolders(const TokenIndex& index, std::span<const TokenWord> words, std::size_t first, std::size_t last,
                ScoreSink& sink);

}  // namespace murlind::search
