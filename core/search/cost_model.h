// SPDX-License-Identifier: GPL-3.0-or-later
// What each way of searching costs, as the planner weighs them: every
// constant the choice rests on, with its unit, measured on this program's
// bench. The unit of cost is one automaton step, about what the automaton
// spends on one byte of phrase text; a cost "per byte" is then in steps per
// byte searched.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

#include "core/search/types.h"

namespace murlind::search::cost {

// --- Sweeps (the vector filter of a word's two rarest bytes) -------------

// One vector sweep over a byte, in steps per byte.
inline constexpr double kPassPerByte = 0.06;
// The same, looking node by node at a word most nodes hold.
inline constexpr double kNodeByNodePerByte = 0.15;
// A start that passes the filter: the word compared, maybe its node found, in steps.
inline constexpr double kCandidate = 12;
// Each further byte of such a comparison, in steps.
inline constexpr double kComparedByte = 0.05;
// A word whose filter passes at more than one start in this many nodes is
// looked at node by node; a rarer one is swept by position.
inline constexpr double kNodesPerCandidateByNode = 8;
// How many rare words one grouped sweep (AVX2) filters at once.
inline constexpr int kGroupedWords = 8;

// --- The automaton (Aho-Corasick, built per exchange) --------------------

// One pass of an automaton of words totalling `wordBytes` bytes, in steps per
// byte: its tables outgrow the caches as the input grows.
inline double AutomatonPassCost(std::size_t wordBytes) { return 1 + static_cast<double>(wordBytes) / 8000; }
inline double AutomatonCost(std::span<const ScoredWord> words) {
  std::size_t bytes = 0;
  for (const ScoredWord& w : words) bytes += w.word.size();
  return AutomatonPassCost(bytes);
}
// The cells of the automaton's full rows: enough for every state of a
// typical input, and never more than a fixed multiple of the input's bytes.
inline std::size_t DenseCells(std::span<const ScoredWord> words) {
  std::size_t bytes = 0;
  for (const ScoredWord& w : words) bytes += w.word.size();
  return std::clamp<std::size_t>(bytes * 64, std::size_t{1} << 16, std::size_t{1} << 22);
}

// --- The signatures (byte-pair columns of every node) --------------------

// Checking one candidate node's text, in bytes swept: its text and score are
// out of every cache.
inline constexpr double kSignatureCandidateBytes = 300;
// A candidate of a one-letter word, which needs no check, only its score.
inline constexpr double kLetterCandidateBytes = 10;
// Reading one block's columns for a word, in bytes swept.
inline constexpr double kSignatureBlockBytes = 200;
// A word goes through the signatures when they cost less than this many
// passes over every byte (and less than the ways of the bytes in all).
inline constexpr double kSignaturesAtMostPasses = 1.0;
// More words than this go through one automaton for less than their
// signatures would cost even to plan.
inline constexpr std::size_t kMostSignatureWords = 2048;

// --- The token index (distinct tokens and their holders) -----------------

// One holder decoded and added to, in steps.
inline constexpr double kHolder = 2.5;
// Reaching a token's code, in steps.
inline constexpr double kToken = 40;
// Up to this many words are also priced in the signatures, which may find
// them for less than their holders cost, as when most nodes repeat the one
// before.
inline constexpr std::size_t kFewWords = 16;
// A walk adding to each node this many times or more on average adds up a
// block's scores in 32 bits instead of straight into the scores.
inline constexpr double kLocalVisitsPerNode = 2;

// --- Listing the scored nodes --------------------------------------------

// How many nodes a search lists before it gives up listing them, so that
// the next exchange clears and chooses among those alone.
inline std::size_t MostListed(std::size_t first, std::size_t last) { return (last - first) / 4 + 16; }

// --- Words --------------------------------------------------------------

// Words longer than this are first checked against the longest node.
inline constexpr std::size_t kLongWord = 16;

}  // namespace murlind::search::cost
