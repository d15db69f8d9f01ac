// SPDX-License-Identifier: GPL-3.0-or-later
// One exchange: the echo, the learning, the scoring of the phrases and the answer.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/phrase_memory.h"
#include "core/random_draw.h"
#include "core/search/options.h"

namespace murlind {

// Appends one line to the transcript.
using AppendLine = std::function<void(std::string_view line)>;
// The time of day in UTC, in milliseconds; tests fix it.
using Clock = std::function<std::uint32_t()>;

// The score of every node for one input. Kept from one exchange to the next
// by whoever holds it, so that the next scoring clears only the nodes the
// last one left above 0, when it could list them.
class PhraseScores {
 public:
  // Clears every score, then adds each space-separated word's length to
  // every node between `head` and the greeting that contains the word.
  void Score(const PhraseMemory& memory, std::string_view input);
  // The oldest node (the greeting excepted) with the highest score, or none
  // when every score is 0.
  std::optional<NodeIndex> Best() const;
  // Node i's score after the last Score().
  std::uint64_t operator[](NodeIndex i) const { return i < size_ ? score_[i] : 0; }
  // For the bench: the kernel and the plan the search uses (by default the
  // fastest kernel here and the planner's choice). The scores stay the same.
  void SetSearchOptions(const search::Options& options) { options_ = options; }

 private:
  void Clear(std::size_t nodes);

  // Frees a block from the heap, or gives back its `mapped` bytes of pages.
  struct Free {
    std::size_t mapped;  // 0: from the heap
    void operator()(std::uint64_t* p) const noexcept;
  };
  // Allocated zeroed and untouched, so that a fresh scoring pays only for
  // the pages it writes; a big one on large pages, as an exchange writes
  // all over it (the first after a load of 10M phrases faulted in 20 000
  // small pages).
  static std::unique_ptr<std::uint64_t[], Free> ZeroedScores(std::size_t capacity);
  std::unique_ptr<std::uint64_t[], Free> score_;
  std::size_t size_ = 0, capacity_ = 0;
  std::vector<NodeIndex> listed_;  // every node above 0, when listedAll_
  bool listedAll_ = true;
  search::Options options_;
};

// How PhraseScores::Score would search the input's words in the memory, as
// lines of text: the way each word takes and the estimate it went by, for
// a debug switch that shows the plan.
std::string DescribeSearch(const PhraseMemory& memory, std::string_view input, const search::Options& options = {});

// One exchange: echoes the input, learns it when new, and answers with the
// oldest phrase that shares the most text with the input's words, or a random
// one. Returns the answer's text. Throws IoError when learning fails; the echo,
// the counter and the new phrase then stay, and no answer is written.
std::string Respond(PhraseMemory& memory, PhraseScores& scores, std::string_view input, const AppendLine& transcript,
                    const CountChanged& onCountChanged, const Clock& clock = MillisOfDayUtc);
// The same with scores of its own.
std::string Respond(PhraseMemory& memory, std::string_view input, const AppendLine& transcript,
                    const CountChanged& onCountChanged, const Clock& clock = MillisOfDayUtc);

}  // namespace murlind
