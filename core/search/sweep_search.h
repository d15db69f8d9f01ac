// SPDX-License-Identifier: GPL-3.0-or-later
// Running the sweeps of a plan: every swept word of a part, block by block.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/search/options.h"
#include "core/search/planner.h"
#include "core/search/types.h"

namespace murlind::search {

// One word to sweep, as the plan says: by node, by position, or grouped.
struct SweptWord {
  ScoredWord word;
  Way way;
  bool rare;  // its hits lie far apart: their scores are added after each block
};

// Sweeps the words over nodes [nodes.first, nodes.last); `counts` are the
// byte counts of the part's sample, which pick each word's filter bytes.
void SweepWords(const NodeRange& nodes, std::span<const SweptWord> words, const std::array<std::uint32_t, 256>& counts,
                const Options& options, ScoreSink& sink);

}  // namespace murlind::search
