// SPDX-License-Identifier: GPL-3.0-or-later
// Looking for words in the nodes whose byte-pair signatures may hold them.
#pragma once

#include <array>
#include <limits>
#include <span>
#include <vector>

#include "core/search/phrase_signatures.h"
#include "core/search/types.h"

namespace murlind::search {

// One word's search through the signatures: the columns its candidates must
// be in, the rarest first.
struct SignaturePlan {
  static constexpr unsigned kMaxColumns = 4;  // more filter little more
  ScoredWord word;
  std::array<unsigned, kMaxColumns> columns{};
  unsigned columnsUsed = 0;  // none: a word without a Cyrillic letter or a pair of bytes
  bool exact = false;        // a one-letter word: every node of its column holds it
  std::uint64_t belowHolds = 0;  // while scoring: whether the node before the block holds the word
};

// Plans words in one range and prices them from a sample of its blocks, the
// columns' densities counted once for all words.
class SignatureSampler {
 public:
  explicit SignatureSampler(const NodeRange& nodes);  // nodes.signatures given
  SignaturePlan Plan(const ScoredWord& word);
  // What the word's candidates cost, in passes over every byte of the range;
  // infinity for a word without columns.
  double Passes(const SignaturePlan& plan);

 private:
  std::size_t Sampled(std::size_t s) const { return b0_ + s * spanBlocks_ / samples_; }
  std::int64_t DensityOf(unsigned column);
  const std::vector<std::size_t>& LongNodes();

  NodeRange nodes_;
  std::size_t b0_, spanBlocks_, samples_;
  // How many sampled nodes each column holds, counted as the words need them.
  std::array<std::int64_t, PhraseSignatures::kMarkedColumns> density_;
  std::vector<std::size_t> longNodes_;  // the range's nodes over PhraseSignatures::kLongText
  bool longListed_ = false;
};

// Adds each planned word's weight to every node in the range that holds it.
void ScoreSignatures(const NodeRange& nodes, std::span<SignaturePlan> plans, ScoreSink& sink);

}  // namespace murlind::search
