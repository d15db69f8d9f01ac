// SPDX-License-Identifier: GPL-3.0-or-later
// Looking for words in the nodes whose byte-pair signatures may hold them.
#pragma once

#include <array>
#include <limits>
#include <span>
#include <vector>

#include "core/search/phrase_signatures.h"
#include "core/search/word_search.h"
#include "core/search/automaton.h"

namespace murlind::search {

// One word's search through the signatures: the columns its candidates must
// be in, the rarest first.
struct SignaturePlan {
  static constexpr unsigned kMaxColumns = 4;  // more filter little more
  ScoredWord word;
  std::array<unsigned, kMaxColumns> columns{};
  unsigned k = 0;      // none: a word of one byte that is no Cyrillic letter
  bool exact = false;  // a one-letter word: every node of its column holds it
  double passes = 0;   // its estimated cost, in sweeps over every byte of the range
  std::uint64_t carry = 0;  // whether the node before the next block holds the word
};

// Plans each word; with `estimate`, also samples what each would cost, until
// the words planned cost `budget` passes in all: the rest are left unplanned
// (k = 0), as their signatures could no longer pay.
std::vector<SignaturePlan> PlanSignatures(const NodeRange& nodes, std::span<const ScoredWord> words, bool estimate,
                                          double budget = std::numeric_limits<double>::infinity());

// Adds each planned word's weight to every node in the range that holds it.
void ScoreSignatures(const NodeRange& nodes, std::span<SignaturePlan> plans, ScoreSink& sink);

}  // namespace murlind::search
