// SPDX-License-Identifier: GPL-3.0-or-later
// What every part of the word search shares: the words, the nodes they are
// searched in, and where the scores go.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/search/bit_count.h"

namespace murlind {

class PhraseSignatures;
class TokenIndex;

// One word of the input and what it adds to every phrase holding it: its
// length times the number of times the input holds it.
//
// The words of one search keep three rules, which every way of searching
// relies on: each is distinct from the others, none is empty, and none holds
// a space (the input is split at its spaces). A word with a space could lie
// across two tokens, and so never be found through the token index; a word
// given twice would count twice in one automaton state. The search's entry
// asserts the rules in a debug build; a release build answers a call that
// breaks them as a plain substring search would (see search::KeepsRules).
struct ScoredWord {
  std::string_view word;
  std::uint64_t weight;
};

// The phrases searched: node i's text is bytes[starts[i], starts[i + 1]),
// for i in [first, last). The nodes lie in the buffer side by side, so one
// pass over the bytes serves them all.
struct NodeRange {
  std::string_view bytes;
  std::span<const std::uint64_t> starts;
  std::size_t first, last;
  // Every node's byte pairs, from node 0 on, when they are kept: a word few
  // nodes may hold is then looked for in those nodes alone.
  const PhraseSignatures* signatures = nullptr;
  // The distinct tokens of nodes [0, tokens->nodes()) and their holders,
  // when kept: a word is then searched in the tokens, not in every byte.
  const TokenIndex* tokens = nullptr;
};

namespace search {

// Whether the words keep the rules above.
bool KeepsRules(std::span<const ScoredWord> words);

// Where a search adds its scores. The nodes it adds to are listed, each
// once, while the list stays within `mostListed`; `listing` turns false
// once it does not, or when there is no list. It touches the scores of
// the nodes it adds to and of none outside them, not even to add 0: a
// search on several threads gives each its own slice of the nodes, and
// two slices may share a word of a bit mask.
struct ScoreSink {
  std::uint64_t* score;
  std::vector<std::size_t>* listed;  // none: nothing is listed
  std::size_t mostListed;
  bool listing;
  static constexpr bool kEachWord = false;

  void Add(std::size_t node, std::uint64_t weight) {
    if (listing && score[node] == 0) {
      listing = listed->size() < mostListed;
      listed->push_back(node);
    }
    score[node] += weight;
  }
  // Adds to node base + i for each bit i of the mask.
  void AddMask(std::size_t base, std::uint64_t mask, std::uint64_t weight) {
    if (mask == ~std::uint64_t{0} && !listing) {
      for (std::size_t i = 0; i < 64; ++i) score[base + i] += weight;  // a run of repeats, or a common letter
      return;
    }
    if (!listing && BitCount(mask) >= 8) {
      // Dense: added to without a branch per bit, from the first node held
      // to the last, as the nodes past it may lie past the scores' end and
      // those before it in another thread's slice.
      const std::size_t n = 64 - static_cast<std::size_t>(std::countl_zero(mask));
      for (std::size_t i = static_cast<std::size_t>(std::countr_zero(mask)); i < n; ++i)
        score[base + i] += weight & (0 - ((mask >> i) & 1));
      return;
    }
    for (; mask != 0; mask &= mask - 1) Add(base + static_cast<unsigned>(std::countr_zero(mask)), weight);
  }
};

// Where a search of the token dictionary notes each word it finds in a
// token, as (token, word's number among the words searched).
struct WordHits {
  std::vector<std::pair<std::uint32_t, std::uint32_t>>* found;
  static constexpr bool kEachWord = true;
  void Add(std::size_t token, std::uint64_t word) {
    found->emplace_back(static_cast<std::uint32_t>(token), static_cast<std::uint32_t>(word));
  }
};

}  // namespace search
}  // namespace murlind
