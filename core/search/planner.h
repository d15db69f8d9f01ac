// SPDX-License-Identifier: GPL-3.0-or-later
// The one choice of how each word is searched: a pure function of the
// words, what is known of the nodes (Statistics), and the cost model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/search/options.h"
#include "core/search/types.h"

namespace murlind::search {

// How one word is searched in one part of the nodes.
enum class Way : std::uint8_t {
  kNone,        // in no node of the part: longer than the part, or in no token
  kTokens,      // in the token dictionary, then the holders of the tokens found
  kSignatures,  // in the nodes whose signatures may hold it
  kAutomaton,   // with the part's other such words in one Aho-Corasick pass
  kByNode,      // swept node by node: a word most nodes hold
  kByPosition,  // swept alone, jumping to the next node after a hit
  kGrouped,     // swept with up to seven other rare words in one pass (AVX2)
};
const char* NameOf(Way way);

// What the planner asks of the nodes. The search measures it (statistics.h)
// from samples of the bytes and the signatures and from the token
// dictionary, as late as it can and each thing once; a test makes it up.
// Words are known by their place in the planner's span.
class Statistics {
 public:
  virtual ~Statistics() = default;
  // The part of the range the token index holds is [first, IndexedEnd());
  // IndexedEnd() is `first` when there is no index to use.
  virtual std::size_t IndexedEnd() const = 0;
  virtual bool HasSignatures() const = 0;
  virtual bool Grouped() const = 0;  // the kernel sweeps rare words in groups
  virtual std::size_t DictionaryBytes() const = 0;
  // Of the part [first, last): its phrase bytes, and the mean per node.
  virtual double Bytes(std::size_t first, std::size_t last) const = 0;
  // Of a word in the part: the starts that pass its sweep's filter, per byte.
  virtual double CandidatesPerByte(std::size_t first, std::size_t last, std::size_t word) = 0;
  // Of a word in the part: what its signatures cost, in passes over the
  // part's bytes, or infinity when it has no column to go by. Without
  // `estimate` only whether it has a column (0 or infinity).
  virtual double SignaturePasses(std::size_t first, std::size_t last, std::size_t word, bool estimate) = 0;
  // Of these words in the indexed part: what walking the holders of each
  // word's tokens costs, in steps, or a negative number for a word in no
  // token. Asked once.
  virtual std::vector<double> TokenWalks(std::span<const std::size_t> words) = 0;
};

// One word's way in one part, and the estimate the choice went by (in
// steps, or in passes for the signatures; 0 when forced).
struct WordPlan {
  std::size_t word;
  Way way;
  double cost = 0;
  // A swept word few nodes hold: its hits lie far apart, so their scores are
  // added after each block, through the list of scored nodes.
  bool rare = false;
};

// The nodes [first, last) and how each word is searched there.
struct PartPlan {
  std::size_t first, last;
  std::vector<WordPlan> words;
};

// At most two parts: the nodes the token index holds, and those learned
// after it (or the whole range, without an index).
struct SearchPlan {
  std::vector<PartPlan> parts;
};

// Plans every word of `words` (which keep the rules of ScoredWord, save
// perhaps the one on spaces) for the nodes [first, last). `plan` forces one
// way for every word that can go that way (see Plan).
SearchPlan PlanSearch(std::span<const ScoredWord> words, std::size_t first, std::size_t last, Statistics& stats,
                      Plan plan = Plan::kChoose);

// The plan as lines of text, one per part and one per word.
std::string Describe(const SearchPlan& plan, std::span<const ScoredWord> words);

}  // namespace murlind::search
