// SPDX-License-Identifier: GPL-3.0-or-later
// The word search's inner choices, open to the tests and the bench that
// force each of them: the instruction set and the way of searching.
#pragma once

#include <cstddef>
#include <string>

#include "core/search/word_search.h"

namespace murlind::search {

// The instruction sets of the sweeps, fastest last. Every one gives the same scores.
enum class Kernel { kPortable, kSse2, kAvx2 };

// Whether this build and this processor can run the kernel.
bool KernelRuns(Kernel kernel) noexcept;
// The fastest kernel that runs here.
Kernel BestKernel() noexcept;

// How the words are looked for. kChoose is the planner's own choice by the
// cost model (planner.h); the others force one way for every word that can
// take it, for the tests and the bench, the words that cannot being planned
// as kChoose would:
// - kByPosition: each word swept alone, jumping from one occurrence to the
//   next node (rare words take it on a kernel without grouped sweeps);
// - kByNode: each word looked at node by node (common words take it);
// - kTogether: every word in grouped sweeps, eight to a pass, where the
//   kernel has them (rare words take it with AVX2);
// - kAutomaton: all words at once in one pass over the bytes;
// - kSignatures: every word with a column to go by in the nodes whose
//   signatures may hold it, when the range has signatures;
// - kTokens: every word without a space through the token index, for the
//   nodes it holds.
// Only kChoose and kTokens use the token index.
enum class Plan { kChoose, kByPosition, kByNode, kTogether, kAutomaton, kSignatures, kTokens };

// How many bytes all swept words are searched in before the search moves
// on, so that each word after the first finds them in the cache.
inline constexpr std::size_t kBlockBytes = 16 * 1024;

struct Options {
  Kernel kernel = BestKernel();
  Plan plan = Plan::kChoose;
  std::size_t blockBytes = kBlockBytes;
  // The threads a search may run on, the calling one included: 0 lets it
  // choose (up to those of the shared pool, fork_join.h), 1 keeps it on the
  // calling thread. Every count gives the same scores.
  unsigned threads = 0;
  // The fewest nodes in a slice run on a thread: 0 cuts a part only where
  // every slice pays for its thread, at whole blocks of the signatures
  // (cost_model.h); tests set a few nodes, so that a small memory is cut
  // anywhere, as many times as `threads` allows.
  std::size_t smallestSlice = 0;
};

bool ScoreWords(const NodeRange& nodes, std::span<const ScoredWord> words, std::span<std::uint64_t> score,
                std::vector<std::size_t>* listed, const Options& options);

// How ScoreWords would search the words, as lines of text: for a debug
// switch that shows the plan.
std::string DescribePlan(const NodeRange& nodes, std::span<const ScoredWord> words, const Options& options = {});

}  // namespace murlind::search
