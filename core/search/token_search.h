// SPDX-License-Identifier: GPL-3.0-or-later
// Looking for words in the distinct tokens, then adding to the nodes that hold the tokens found.
#pragma once

#include <span>
#include <vector>

#include "core/search/token_index.h"
#include "core/search/word_search.h"
#include "core/search/automaton.h"

namespace murlind::search {

// Adds to every node in [nodes.first, nodes.last), all of them indexed, the
// weight of each word it holds, for the words whose holders cost less to
// walk than searching the range's bytes for them would; returns the others,
// for a search of the bytes. With `all`, every word goes through the index.
// `bytesCost`, when not empty, holds what searching each word in the bytes
// would cost, in automaton steps.
std::vector<ScoredWord> ScoreTokens(const TokenIndex& index, const NodeRange& nodes, std::span<const ScoredWord> words,
                                    bool all, ScoreSink& sink, std::span<const double> bytesCost = {});

}  // namespace murlind::search
