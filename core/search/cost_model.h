// SPDX-License-Identifier: GPL-3.0-or-later
// What each way of searching costs, as the planner weighs them: every
// constant the choice rests on, with its unit, measured on this program's
// bench. The unit of cost is one automaton step, about what the automaton
// spends on one byte of phrase text; a cost "per byte" is then in steps per
// byte searched.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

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

// The states a run over phrase text keeps coming back to: those of the
// words' starts of up to three bytes, counted as words are added (the
// starts of three bytes hashed into a table of their own, which may count a
// few as one). Deeper states are seldom reached, unless the text repeats
// the words; their tables are weighed by the words' bytes instead.
class ShallowStates {
 public:
  void Add(std::string_view word) {
    bytes_ += word.size();
    if (word.empty()) return;
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(word[i]); };
    Mark(b(0));
    if (word.size() >= 2) Mark(256 + (b(0) << 8 | b(1)));
    if (word.size() >= 3) Mark(256 + 65536 + ((b(0) << 16 | b(1) << 8 | b(2)) * 2654435761u >> 14) % kTriples);
  }
  std::size_t states() const { return states_; }
  std::size_t bytes() const { return bytes_; }

 private:
  static constexpr std::size_t kTriples = std::size_t{1} << 18;
  void Mark(std::size_t bit) {
    std::uint64_t& w = seen_[bit / 64];
    states_ += ((w >> (bit % 64)) & 1) ^ 1;
    w |= std::uint64_t{1} << (bit % 64);
  }
  std::vector<std::uint64_t> seen_ = std::vector<std::uint64_t>((256 + 65536 + kTriples) / 64);
  std::size_t states_ = 0, bytes_ = 0;
};

// One pass of an automaton, in steps per byte: while the rows of the
// shallow states a run visits stay in the core's own cache, about a step a
// byte; past that, a step more for every `kShallowStatesPerStep` of them.
// The tables of the deeper states grow with the words' bytes. Set from the
// automaton's runs on 100 to 9 000 words of random letters (families_bench):
// 1 900 long words of 64 KB ran at under two steps a byte, as fast as 100
// short ones, and 9 000 words of many starts at about seven.
inline constexpr double kShallowStatesCached = 2000;
inline constexpr double kShallowStatesPerStep = 1000;
inline constexpr double kWordBytesPerStep = 262144;
inline double AutomatonPassCost(const ShallowStates& s) {
  const double shallow = static_cast<double>(s.states());
  return 1 + std::max(0.0, shallow - kShallowStatesCached) / kShallowStatesPerStep +
         static_cast<double>(s.bytes()) / kWordBytesPerStep;
}
inline double AutomatonCost(std::span<const ScoredWord> words) {
  ShallowStates s;
  for (const ScoredWord& w : words) s.Add(w.word);
  return AutomatonPassCost(s);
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
// out of every cache. At 300 the signatures of 1 000 and 1 900 words of
// random letters were priced at half what they took (2 steps a byte against
// 4-5), and chosen over an automaton twice as fast.
inline constexpr double kSignatureCandidateBytes = 600;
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

// --- Threads (the search cut into slices of the nodes, fork-join) ---------

// What a slice must cost, in steps, to be worth handing to a worker thread
// rather than left to the calling one: waking a worker, and setting up the
// ways once more for the slice. At 10 000 phrases two slices of 200 000
// steps each took 0.1 ms longer than one thread (commonest words).
inline constexpr double kSliceSteps = 500000;
// And for each byte of the automaton's tables, which a worker reads into
// its own core's cache: at 10 000 phrases the automaton of a 64 KB paste
// (16 MB of tables) ran 20 % slower on two threads than on one.
inline constexpr double kSliceStepsPerTableByte = 0.25;
// Slices meet at multiples of this many nodes: whole blocks of the
// signatures, and so whole words of every bit mask of nodes.
inline constexpr std::size_t kSliceAlign = 4096;
// Slices per thread, at most.
inline constexpr std::size_t kSlicesPerThread = 2;

// --- Listing the scored nodes --------------------------------------------

// How many nodes a search lists before it gives up listing them, so that
// the next exchange clears and chooses among those alone. Past one node in
// 16, most cache lines of the scores hold a listed node, so the list saves
// little over a pass of the scores and costs its own growth and merge: at
// 10M phrases a five-word input whose one token 1.5M phrases hold took
// 25-32 ms listed (a limit of one in four), 19-21 ms unlisted.
inline std::size_t MostListed(std::size_t first, std::size_t last) { return (last - first) / 16 + 16; }

// --- Words --------------------------------------------------------------

// Words longer than this are first checked against the longest node.
inline constexpr std::size_t kLongWord = 16;

}  // namespace murlind::search::cost
