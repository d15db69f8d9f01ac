// SPDX-License-Identifier: GPL-3.0-or-later
// Searching an input's words in every phrase: which phrases hold which word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/search/types.h"

namespace murlind {

// Adds each word's weight to the score of every node in the range whose
// text holds the word as a contiguous run of bytes, once per node. The words
// keep the rules of ScoredWord.
//
// With `listed`, the nodes it adds to are appended to it, each once, while
// they are few, and it returns whether every one was: a caller can then
// clear and choose among those alone. Every node in `listed` had score 0
// before.
bool ScoreWords(const NodeRange& nodes, std::span<const ScoredWord> words, std::span<std::uint64_t> score,
                std::vector<std::size_t>* listed = nullptr);

}  // namespace murlind
