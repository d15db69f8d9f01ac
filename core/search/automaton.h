// SPDX-License-Identifier: GPL-3.0-or-later
// All of an input's words searched together in one pass over the phrase
// bytes: an Aho-Corasick automaton built for one exchange.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/search/types.h"

namespace murlind::search {

class WordAutomaton {
 public:
  // `words` are distinct and not empty. The full transition table gets at
  // most `denseCells` cells; the deeper states keep their own edges only.
  WordAutomaton(std::span<const ScoredWord> words, std::size_t denseCells);

  // Adds each word's weight once to every node in [first, last) that holds
  // it; node i is bytes[starts[i], starts[i + 1]).
  // `Sink` is a ScoreSink, or WordHits for a search that tells the words
  // apart: each word's weight is then its number.
  template <class Sink>
  void Score(std::string_view bytes, const std::uint64_t* starts, std::size_t first, std::size_t last,
             Sink& sink) const;

  std::size_t states() const { return out_.size(); }
  // The bytes it holds, for the bound on what an exchange may build.
  std::size_t footprint() const;

 private:
  // A cell of the transition table: the next state's code, and whether a
  // word that is not hot ends there. A row's last two cells hold instead
  // the hot words that end at the row's state and its entry in out_, which
  // spares a division where a run stops.
  using Cell = std::uint32_t;
  static constexpr std::uint32_t kCold = 0x8000'0000u;
  static constexpr std::uint32_t kCode = 0x7FFF'FFFFu;
  static constexpr std::uint32_t kNone = 0xFFFF'FFFFu;
  // The shortest words, which end most often, are "hot": a run collects them
  // in a bit mask per node instead of stopping where they end.
  static constexpr int kHot = 32;

  // A state's code: the offset of its row for the states with one, past
  // them its number among the others.
  std::uint32_t CodeOf(std::uint32_t state) const {
    return state < dense_ ? state * row_ : denseEnd_ + (state - dense_);
  }
  std::uint32_t StateOf(std::uint32_t code) const {
    return code < denseEnd_ ? code / row_ : code - denseEnd_ + dense_;
  }
  Cell CellOf(std::uint32_t state) const {
    return CodeOf(state) | (out_[state] != kNone ? kCold : 0);
  }
  // The hot words that end at the state a cell leads to.
  std::uint32_t HotOf(Cell cell) const {
    const std::uint32_t code = cell & kCode;
    return code < denseEnd_ ? table_[code + row_ - 2] : hot_[StateOf(code)];
  }
  // The cell after reading a byte of class c in a state without a full row.
  Cell Next(std::uint32_t state, std::uint16_t c) const;

  struct Trie;
  struct Levels;
  Trie BuildTrie(std::span<const ScoredWord* const> sorted);
  Levels Renumber(const Trie& trie);
  std::vector<std::uint32_t> HotBits(const Levels& levels);
  void FillTables(const Levels& levels, const std::vector<std::uint32_t>& hotBit, std::size_t denseCells);

  // The cell after reading `byte` in the state of `cell`; `table` is
  // table_.data(), which a loop keeps at hand.
  template <bool kAllDense>
  [[gnu::always_inline]] Cell Step(const Cell* table, Cell cell, unsigned char byte) const {
    const std::uint32_t c = class_[byte];
    const std::uint32_t at = cell & kCode;
    if (kAllDense || at < denseEnd_) [[likely]]
      return table[at + c];
    return Next(StateOf(at), static_cast<std::uint16_t>(c));
  }

  struct Stream;
  template <int kStreams>
  struct Lanes;
  // A node's end or a word that is not hot, noted by a run for later.
  struct Note {
    std::size_t node;
    std::uint64_t what;  // kind in bit 0 (1: the node ended), the run in bits 1-3, then a code or a mask
  };
  static constexpr std::uint64_t kStretch = 256;  // bytes a run reads between taking its notes
  template <class Sink, int kStreams>
  std::uint64_t Enter(Stream* streams, const char* bytes, Lanes<kStreams>& lanes, Sink& sink) const;
  template <class Sink, bool kAllDense, int kStreams>
  void Leave(Stream* streams, const char* bytes, const Lanes<kStreams>& lanes, Sink& sink) const;
  template <class Sink>
  void TakeNotes(Stream* streams, const Note* notes, std::size_t n, Sink& sink) const;
  template <class Sink, bool kAllDense, bool kAnyCold, int kStreams>
  void Run(Stream* streams, const char* bytes, Sink& sink) const;
  template <class Sink, bool kAllDense>
  void ScoreLongNode(const char* bytes, const std::uint64_t* starts, std::size_t node, Sink& sink) const;
  template <class Sink>
  void ScoreRange(std::string_view bytes, const std::uint64_t* starts, std::size_t first, std::size_t last,
                  Sink& sink) const;
  template <class Sink>
  void Found(Stream& s, Cell cell, Sink& sink) const;
  template <class Sink>
  void EndNode(Stream& s, Sink& sink) const;
  template <class Sink>
  void AddHot(Stream& s, Sink& sink) const;

  std::uint16_t class_[256];       // 0: a byte no word holds
  std::uint32_t row_ = 0;          // cells in a row: one per class, the hot words and out_
  std::uint32_t dense_ = 0;        // states 0 ... dense_ - 1 have full rows
  std::uint32_t denseEnd_ = 0;     // dense_ * row_
  std::vector<Cell> table_;
  // Every state's edges, consecutive and sorted by class (the children of
  // state s are the states edgeStart_[s] ... edgeStart_[s + 1] - 1), and
  // its failure link.
  std::vector<std::uint32_t> edgeStart_;
  std::vector<std::uint16_t> edgeClass_;
  std::vector<std::uint32_t> fail_;
  // For every state the number of the longest word that is not hot and
  // ends it, or kNone; for each such word, by its number, the next shorter
  // one ending with it and its weight.
  std::vector<std::uint32_t> out_;
  std::vector<std::uint32_t> shorter_;
  std::vector<std::uint64_t> coldWeight_;
  std::vector<std::uint64_t> weight_;  // each state's words' weight
  std::vector<std::uint32_t> hot_;  // the hot words ending at each state
  std::uint64_t hotWeight_[kHot] = {};
  std::uint32_t allHot_ = 0;  // a bit for every hot word
  std::size_t cold_ = 0;      // how many words are not hot
  std::uint64_t longest_ = 0; // the longest word's bytes
};

}  // namespace murlind::search
