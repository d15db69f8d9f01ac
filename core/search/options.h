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

// How the words are looked for. kChoose weighs the input and a sample of the
// bytes; the others force one way for every word:
// - kByPosition: each word swept alone, jumping from one occurrence to the
//   next node, which suits words that few nodes hold;
// - kByNode: each word looked at node by node, which suits words that most
//   nodes hold;
// - kTogether: all words by position, up to eight in one sweep where the
//   kernel can;
// - kAutomaton: all words at once in one pass over the bytes, which suits
//   many words, long ones, and bytes that repeat;
// - kSignatures: every word of two bytes or more in the nodes whose byte
//   pairs may hold it, when the range has signatures; the rest as kChoose.
// - kTokens: every word in the distinct tokens, then in their holders, for
//   the nodes the range's token index holds; the rest as kChoose.
// Every plan but kTokens leaves the token index aside.
enum class Plan { kChoose, kByPosition, kByNode, kTogether, kAutomaton, kSignatures, kTokens };

// How many bytes all swept words are searched in before the search moves
// on, so that each word after the first finds them in the cache.
inline constexpr std::size_t kBlockBytes = 16 * 1024;

struct Options {
  Kernel kernel = BestKernel();
  Plan plan = Plan::kChoose;
  std::size_t blockBytes = kBlockBytes;
};

bool ScoreWords(const NodeRange& nodes, std::span<const ScoredWord> words, std::span<std::uint64_t> score,
                std::vector<std::size_t>* listed, const Options& options);

// How ScoreWords would search the words, as lines of text: for a debug
// switch that shows the plan.
std::string DescribePlan(const NodeRange& nodes, std::span<const ScoredWord> words, const Options& options = {});

}  // namespace murlind::search
