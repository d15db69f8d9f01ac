// SPDX-License-Identifier: GPL-3.0-or-later
// The automaton of all words: built per exchange, run once over the bytes.
#include "core/search/automaton.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <numeric>

#include "core/search/sweep.h"

namespace murlind::search {

namespace {
constexpr std::size_t kNoNode = ~std::size_t{0};
}

// One run over the nodes between two node starts, afresh at each node. A
// word counts once per node, so each run remembers, for each state ending a
// word that is not hot, the last node whose score it went to.
struct WordAutomaton::Stream {
  const std::uint64_t* starts;
  std::uint64_t pos, end;  // the next byte, and one past the run's last
  std::uint64_t lastStart;  // where the run's last node starts
  std::size_t lastNodeOfRun;  // that node
  std::size_t node;        // the node that holds pos
  std::uint64_t nodeEnd;
  Cell cell = 0;           // the state after the bytes of the node before pos
  std::uint32_t seen = 0;  // the hot words seen in the node so far
  std::size_t* lastNode;
  std::size_t coldLeft = 0;  // the words that are not hot and have not counted for the node
};

// The words' trie, its states numbered in the order they are made: sorted
// words share their common start with the word before.
struct WordAutomaton::Trie {
  std::vector<std::uint32_t> parent{0};
  std::vector<std::uint16_t> edge{0};
  std::vector<std::uint64_t> weight{0};
  std::vector<std::uint32_t> length{0};  // the depth of each state
};

// The states renumbered breadth first, so that every failure link points to
// a lower number and the full rows go to the shallow states, where runs
// spend their time. The children of a state then have consecutive numbers.
struct WordAutomaton::Levels {
  std::vector<std::uint32_t> up, depth;  // each state's parent and depth, by the new numbers
};

WordAutomaton::WordAutomaton(std::span<const ScoredWord> words, std::size_t denseCells) {
  std::vector<const ScoredWord*> sorted;
  sorted.reserve(words.size());
  for (const ScoredWord& w : words) sorted.push_back(&w);
  std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->word < b->word; });
  const Levels levels = Renumber(BuildTrie(sorted));
  FillTables(levels, HotBits(levels), denseCells);
}

WordAutomaton::Trie WordAutomaton::BuildTrie(std::span<const ScoredWord* const> sorted) {
  bool used[256] = {};
  for (const ScoredWord* w : sorted)
    for (unsigned char b : w->word) used[b] = true;
  std::uint16_t classes = 1;
  for (int b = 0; b < 256; ++b) class_[b] = used[b] ? classes++ : 0;
  row_ = classes + 2u;

  Trie trie;
  std::vector<std::uint32_t> path{0};
  std::string_view previous;
  for (const ScoredWord* w : sorted) {
    const std::string_view word = w->word;
    std::size_t common = 0;
    while (common < previous.size() && common < word.size() && previous[common] == word[common]) ++common;
    path.resize(common + 1);
    for (std::size_t d = common; d < word.size(); ++d) {
      const auto state = static_cast<std::uint32_t>(trie.parent.size());
      trie.parent.push_back(path[d]);
      trie.edge.push_back(class_[static_cast<unsigned char>(word[d])]);
      trie.weight.push_back(0);
      trie.length.push_back(static_cast<std::uint32_t>(d + 1));
      path.push_back(state);
    }
    trie.weight[path[word.size()]] += w->weight;  // a word given twice counts twice
    longest_ = std::max<std::uint64_t>(longest_, word.size());
    previous = word;
  }
  return trie;
}

WordAutomaton::Levels WordAutomaton::Renumber(const Trie& trie) {
  const std::size_t n = trie.parent.size();
  std::vector<std::uint32_t> childCount(n + 1, 0);
  for (std::size_t s = 1; s < n; ++s) ++childCount[trie.parent[s] + 1];
  std::partial_sum(childCount.begin(), childCount.end(), childCount.begin());
  std::vector<std::uint32_t> children(n);
  {
    std::vector<std::uint32_t> at(childCount.begin(), childCount.end() - 1);
    for (std::size_t s = 1; s < n; ++s) children[at[trie.parent[s]]++] = static_cast<std::uint32_t>(s);
  }
  std::vector<std::uint32_t> order{0};
  order.reserve(n);
  std::vector<std::uint32_t> firstChild(n + 1);
  for (std::size_t i = 0; i < order.size(); ++i) {
    const std::uint32_t s = order[i];
    firstChild[i] = static_cast<std::uint32_t>(order.size());
    for (std::uint32_t k = childCount[s]; k < childCount[s + 1]; ++k) order.push_back(children[k]);
  }
  firstChild[n] = static_cast<std::uint32_t>(n);
  std::vector<std::uint32_t> rank(n);
  for (std::size_t i = 0; i < n; ++i) rank[order[i]] = static_cast<std::uint32_t>(i);

  Levels levels;
  levels.up.resize(n);
  levels.depth.resize(n);
  edgeClass_.resize(n);
  weight_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    edgeClass_[i] = trie.edge[order[i]];
    weight_[i] = trie.weight[order[i]];
    levels.depth[i] = trie.length[order[i]];
    levels.up[i] = rank[trie.parent[order[i]]];
  }
  edgeStart_ = std::move(firstChild);
  return levels;
}

std::vector<std::uint32_t> WordAutomaton::HotBits(const Levels& levels) {
  const std::size_t n = levels.depth.size();
  std::vector<std::uint32_t> ends;
  for (std::uint32_t s = 1; s < n; ++s)
    if (weight_[s] > 0) ends.push_back(s);
  std::stable_sort(ends.begin(), ends.end(), [&](auto a, auto b) { return levels.depth[a] < levels.depth[b]; });
  std::vector<std::uint32_t> hotBit(n, 0);
  for (std::size_t k = 0; k < ends.size() && k < kHot; ++k) {
    hotBit[ends[k]] = std::uint32_t{1} << k;
    hotWeight_[k] = weight_[ends[k]];
    allHot_ |= std::uint32_t{1} << k;
  }
  return hotBit;
}

void WordAutomaton::FillTables(const Levels& levels, const std::vector<std::uint32_t>& hotBit, std::size_t denseCells) {
  const std::size_t n = levels.depth.size();
  const std::size_t row = row_;
  // Codes must fit in 31 bits.
  const std::size_t cells = std::min<std::size_t>(denseCells, kCode - n);
  dense_ = static_cast<std::uint32_t>(std::clamp<std::size_t>(cells / row, 1, n));
  denseEnd_ = dense_ * row_;
  table_.assign(static_cast<std::size_t>(dense_) * row, 0);
  fail_.assign(n, 0);
  out_.assign(n, kNone);
  shorter_.clear();
  coldWeight_.clear();
  hot_.assign(n, 0);
  const std::vector<std::uint32_t>& up = levels.up;
  for (std::uint32_t s = 0; s < n; ++s) {
    if (s > 0) fail_[s] = up[s] == 0 ? 0 : StateOf(static_cast<std::uint32_t>(Next(fail_[up[s]], edgeClass_[s])) & kCode);
    // The words that are not hot are numbered as their states come, so that
    // what a run keeps for each lies in arrays as small as the words.
    if (weight_[s] > 0 && hotBit[s] == 0) {
      shorter_.push_back(out_[fail_[s]]);
      coldWeight_.push_back(weight_[s]);
      out_[s] = static_cast<std::uint32_t>(cold_++);
    } else {
      out_[s] = out_[fail_[s]];
    }
    hot_[s] = hotBit[s] | hot_[fail_[s]];
    if (s < dense_) {
      Cell* cells = table_.data() + static_cast<std::size_t>(s) * row_;
      if (s > 0) std::copy_n(table_.data() + static_cast<std::size_t>(fail_[s]) * row_, row, cells);
      for (std::uint32_t c = edgeStart_[s]; c < edgeStart_[s + 1]; ++c) cells[edgeClass_[c]] = CodeOf(c);
    }
  }
  // The codes are known; now the flags and masks of the states they lead to.
  for (std::uint32_t s = 0; s < dense_; ++s) {
    Cell* cells = table_.data() + static_cast<std::size_t>(s) * row_;
    for (std::size_t c = 0; c + 2 < row; ++c) cells[c] = CellOf(StateOf(cells[c] & kCode));
    cells[row - 2] = hot_[s];
    cells[row - 1] = out_[s];
  }
}

WordAutomaton::Cell WordAutomaton::Next(std::uint32_t state, std::uint16_t c) const {
  std::uint32_t s = state;
  for (; s >= dense_; s = fail_[s]) {
    const auto* from = edgeClass_.data() + edgeStart_[s];
    const auto* to = edgeClass_.data() + edgeStart_[s + 1];
    const auto* hit = std::lower_bound(from, to, c);
    if (hit != to && *hit == c) return CellOf(static_cast<std::uint32_t>(hit - edgeClass_.data()));
  }
  return table_[static_cast<std::size_t>(s) * row_ + c];
}

// The run reached a state where words that are not hot end: each that has
// not yet counted for this node now counts. Once a word has counted, so
// have the shorter ones ending with it.
template <class Sink>
void WordAutomaton::Found(Stream& s, Cell cell, Sink& sink) const {
  const std::uint32_t code = cell & kCode;
  for (std::uint32_t t = code < denseEnd_ ? table_[code + row_ - 1] : out_[StateOf(code)];
       t != kNone && s.lastNode[t] != s.node; t = shorter_[t]) {
    s.lastNode[t] = s.node;
    --s.coldLeft;
    sink.Add(s.node, coldWeight_[t]);
  }
}

// The run reached the end of its node: the hot words seen in it count, and
// the run starts afresh at the next node that holds any byte.
template <class Sink>
void WordAutomaton::AddHot(Stream& s, Sink& sink) const {
  s.coldLeft = cold_;
  if (Sink::kEachWord && s.seen) {
    for (std::uint32_t bits = s.seen; bits; bits &= bits - 1) sink.Add(s.node, hotWeight_[std::countr_zero(bits)]);
    s.seen = 0;
  } else if (s.seen) {
    std::uint64_t weight = 0;
    for (std::uint32_t bits = s.seen; bits; bits &= bits - 1) weight += hotWeight_[std::countr_zero(bits)];
    sink.Add(s.node, weight);
    s.seen = 0;
  }
}

template <class Sink>
void WordAutomaton::EndNode(Stream& s, Sink& sink) const {
  AddHot(s, sink);
  if (s.pos == s.end) return;
  do {
    ++s.node;
    s.nodeEnd = s.starts[s.node + 1];
  } while (s.nodeEnd == s.pos);
  s.cell = 0;
}

// The runs' state where the loop keeps it: in registers, once inlined.
template <int kStreams>
struct WordAutomaton::Lanes {
  Cell cell[kStreams];
  std::uint32_t seen[kStreams];
  std::uint64_t untilEnd[kStreams];  // bytes left in the node
  std::size_t node[kStreams], lastOfRun[kStreams];
  const unsigned char* at[kStreams];
};

template <class Sink, int kStreams>
[[gnu::always_inline]] inline std::uint64_t WordAutomaton::Enter(Stream* streams, const char* bytes,
                                                                 Lanes<kStreams>& lanes, Sink& sink) const {
  std::uint64_t left = ~std::uint64_t{0};
  for (int k = 0; k < kStreams; ++k) {
    Stream& s = streams[k];
    if (s.pos < s.end && s.pos == s.nodeEnd) EndNode(s, sink);
    lanes.cell[k] = s.cell;
    lanes.seen[k] = s.seen;
    lanes.node[k] = s.node;
    lanes.lastOfRun[k] = s.lastNodeOfRun;
    lanes.untilEnd[k] = s.nodeEnd - s.pos;
    lanes.at[k] = reinterpret_cast<const unsigned char*>(bytes + s.pos);
    left = std::min(left, s.end - s.pos);
  }
  // Stops before the last node of the shortest run, so that the next node
  // looked up always exists.
  for (int k = 0; k < kStreams; ++k) left = std::min(left, streams[k].lastStart - streams[k].pos);
  return left;
}

// The runs' last bytes, one by one, and their nodes' ends.
template <class Sink, bool kAllDense, int kStreams>
[[gnu::always_inline]] inline void WordAutomaton::Leave(Stream* streams, const char* bytes,
                                                        const Lanes<kStreams>& lanes, Sink& sink) const {
  for (int k = 0; k < kStreams; ++k) {
    Stream& s = streams[k];
    s.pos = static_cast<std::uint64_t>(lanes.at[k] - reinterpret_cast<const unsigned char*>(bytes));
    s.node = lanes.node[k];
    s.nodeEnd = s.pos + lanes.untilEnd[k];
    s.cell = lanes.cell[k];
    s.seen = lanes.seen[k];
    for (; s.pos < s.end; ++s.pos) {
      if (s.pos == s.nodeEnd) [[unlikely]]
        EndNode(s, sink);
      s.cell = Step<kAllDense>(table_.data(), s.cell, static_cast<unsigned char>(bytes[s.pos]));
      s.seen |= HotOf(s.cell);
      if (s.cell & kCold) [[unlikely]]
        Found(s, s.cell, sink);
    }
    EndNode(s, sink);
  }
}

template <class Sink>
void WordAutomaton::TakeNotes(Stream* streams, const Note* notes, std::size_t n, Sink& sink) const {
  for (std::size_t e = 0; e < n; ++e) {
    Stream& s = streams[(notes[e].what >> 1) & 7];
    s.node = notes[e].node;
    if (notes[e].what & 1) {
      s.seen = static_cast<std::uint32_t>(notes[e].what >> 4);
      AddHot(s, sink);
    } else {
      Found(s, static_cast<Cell>(notes[e].what >> 4), sink);
    }
  }
}

// The runs go side by side, so that their table look-ups overlap. Where a
// node ends or a word that is not hot ends, the loop only notes it, without
// a call that would push its state out of the registers; the notes are
// taken after every stretch of bytes.
template <class Sink, bool kAllDense, bool kAnyCold, int kStreams>
void WordAutomaton::Run(Stream* streams, const char* bytes, Sink& sink) const {
  const Cell* const table = table_.data();
  const std::uint32_t hotCell = row_ - 2;
  Note notes[kStretch * kStreams * 2];
  Lanes<kStreams> l;
  std::uint64_t left = Enter(streams, bytes, l, sink);
  const std::uint64_t* const starts = streams[0].starts;
  while (left > 0) {
    const std::uint64_t stretch = std::min(left, kStretch);
    std::size_t n = 0;
    for (std::uint64_t i = 0; i < stretch; ++i) {
#pragma GCC unroll 8
      for (int k = 0; k < kStreams; ++k) {
        l.cell[k] = Step<kAllDense>(table, l.cell[k], l.at[k][i]);
        l.seen[k] |= kAllDense ? table[(l.cell[k] & kCode) + hotCell] : HotOf(l.cell[k]);
        if constexpr (kAnyCold) {
          if (l.cell[k] & kCold) [[unlikely]]
            notes[n++] = {l.node[k], (l.cell[k] & kCode) << 4 | static_cast<std::uint64_t>(k) << 1};
        }
        if (--l.untilEnd[k] == 0) [[unlikely]] {
          notes[n++] = {l.node[k], std::uint64_t{l.seen[k]} << 4 | static_cast<std::uint64_t>(k) << 1 | 1};
          l.seen[k] = 0;
          l.cell[k] = 0;
          // Empty nodes are passed over, but never the run's last one,
          // as the nodes past it may lie past the offsets' end.
          do {
            ++l.node[k];
            l.untilEnd[k] = starts[l.node[k] + 1] - starts[l.node[k]];
          } while (l.untilEnd[k] == 0 && l.node[k] < l.lastOfRun[k]);
        }
      }
    }
    TakeNotes(streams, notes, n, sink);
    for (int k = 0; k < kStreams; ++k) l.at[k] += stretch;
    left -= stretch;
    // A run alone on a long node skips the rest of it once every word has
    // counted there; the node's last byte stays, to end it as usual.
    if constexpr (kStreams == 1) {
      if (l.untilEnd[0] > 1 && l.seen[0] == allHot_ && streams[0].coldLeft == 0) {
        const std::uint64_t skip = std::min(l.untilEnd[0] - 1, left);
        l.at[0] += skip;
        l.untilEnd[0] -= skip;
        left -= skip;
      }
    }
  }
  Leave<Sink, kAllDense>(streams, bytes, l, sink);
}

// One long node in four parts side by side. Each part after the first
// reads the bytes before it that a word ending inside it may start in, but
// notes only words that end inside it; the parts share their record of the
// words that counted, since they all count for the one node.
template <class Sink, bool kAllDense>
void WordAutomaton::ScoreLongNode(const char* bytes, const std::uint64_t* starts, std::size_t node,
                                  Sink& sink) const {
  constexpr int kParts = 4;
  const std::uint64_t from = starts[node], to = starts[node + 1];
  std::vector<std::size_t> lastNode(cold_, kNoNode);
  const Cell* const table = table_.data();
  Stream shared;
  shared.starts = starts;
  shared.node = node;
  shared.lastNode = lastNode.data();
  shared.coldLeft = cold_;
  Cell cell[kParts];
  std::uint32_t seen = 0;
  const unsigned char* at[kParts];
  std::uint64_t length[kParts];
  for (int k = 0; k < kParts; ++k) {
    const std::uint64_t start = from + (to - from) / kParts * static_cast<std::uint64_t>(k);
    const std::uint64_t stop = k + 1 < kParts ? from + (to - from) / kParts * static_cast<std::uint64_t>(k + 1) : to;
    cell[k] = 0;
    for (std::uint64_t p = start - std::min<std::uint64_t>(start - from, longest_ - 1); p < start; ++p)
      cell[k] = Step<kAllDense>(table, cell[k], static_cast<unsigned char>(bytes[p]));
    at[k] = reinterpret_cast<const unsigned char*>(bytes + start);
    length[k] = stop - start;
  }
  Cell found[kStretch * kParts];
  std::uint64_t done = 0;
  const std::uint64_t together = length[0];  // the last part may be a few bytes longer
  while (done < together) {
    const std::uint64_t stretch = std::min(together - done, kStretch);
    std::size_t n = 0;
    for (std::uint64_t i = done; i < done + stretch; ++i) {
#pragma GCC unroll 4
      for (int k = 0; k < kParts; ++k) {
        cell[k] = Step<kAllDense>(table, cell[k], at[k][i]);
        seen |= HotOf(cell[k]);
        if (cell[k] & kCold) [[unlikely]]
          found[n++] = cell[k];
      }
    }
    for (std::size_t e = 0; e < n; ++e) Found(shared, found[e], sink);
    done += stretch;
    if (seen == allHot_ && shared.coldLeft == 0) break;  // every word has counted
  }
  for (int k = 0; k < kParts && !(seen == allHot_ && shared.coldLeft == 0); ++k) {
    for (std::uint64_t i = done; i < length[k]; ++i) {
      cell[k] = Step<kAllDense>(table, cell[k], at[k][i]);
      seen |= HotOf(cell[k]);
      if (cell[k] & kCold) Found(shared, cell[k], sink);
    }
  }
  shared.seen = seen;
  AddHot(shared, sink);
}

template <class Sink>
void WordAutomaton::Score(std::string_view bytes, const std::uint64_t* starts, std::size_t first, std::size_t last,
                          Sink& sink) const {
  if (first >= last) return;
  // A node that holds a quarter of the bytes or more goes in parts of its
  // own; the nodes between such nodes go as usual.
  constexpr std::uint64_t kLongNode = 1u << 16;
  const std::uint64_t total = starts[last] - starts[first];
  if (total >= 4 * kLongNode) {
    for (std::size_t i = first; i < last; ++i) {
      const std::uint64_t length = starts[i + 1] - starts[i];
      if (length >= kLongNode && length >= total / 4) {
        ScoreRange(bytes, starts, first, i, sink);
        if (dense_ == states())
          ScoreLongNode<Sink, true>(bytes.data(), starts, i, sink);
        else
          ScoreLongNode<Sink, false>(bytes.data(), starts, i, sink);
        first = i + 1;
      }
    }
  }
  ScoreRange(bytes, starts, first, last, sink);
}

template <class Sink>
void WordAutomaton::ScoreRange(std::string_view bytes, const std::uint64_t* starts, std::size_t first,
                               std::size_t last, Sink& sink) const {
  if (first >= last) return;
  const std::uint64_t begin = starts[first], end = starts[last];
  if (begin == end) return;
  constexpr int kStreams = 4;
  // Small memories in one run; larger ones in four, each from a node start.
  const int streams = end - begin >= (1u << 16) && last - first >= 64 ? kStreams : 1;
  std::vector<std::size_t> lastNode(static_cast<std::size_t>(streams) * cold_, kNoNode);
  Stream runs[kStreams];
  std::size_t from = first;
  for (int k = 0; k < streams; ++k) {
    std::size_t to = last;
    if (k + 1 < streams) {
      const std::uint64_t target =
          begin + (end - begin) / static_cast<std::uint64_t>(streams) * static_cast<std::uint64_t>(k + 1);
      to = static_cast<std::size_t>(std::upper_bound(starts + from, starts + last, target) - starts) - 1;
      to = std::max(to, from);
    }
    Stream& r = runs[k];
    r.starts = starts;
    r.pos = starts[from];
    r.end = starts[to];
    r.lastStart = to > from ? starts[to - 1] : r.end;
    r.lastNodeOfRun = to > from ? to - 1 : from;
    // Starts one node early, so that the first step lands on the first
    // node that holds a byte; the node before `first` scores nothing here
    // because nothing was seen in it.
    r.node = from - 1;
    r.nodeEnd = r.pos;
    r.lastNode = lastNode.data() + static_cast<std::size_t>(k) * cold_;
    r.coldLeft = cold_;
    from = to;
  }
  const bool allDense = dense_ == states();
  const bool anyCold = cold_ > 0;
  auto run = [&]<int kRuns>() {
    if (allDense && !anyCold)
      Run<Sink, true, false, kRuns>(runs, bytes.data(), sink);
    else if (allDense)
      Run<Sink, true, true, kRuns>(runs, bytes.data(), sink);
    else
      Run<Sink, false, true, kRuns>(runs, bytes.data(), sink);
  };
  if (streams == kStreams)
    run.template operator()<kStreams>();
  else
    run.template operator()<1>();
}

std::size_t WordAutomaton::footprint() const {
  return table_.size() * sizeof(Cell) + edgeStart_.size() * 4 + edgeClass_.size() * 2 + fail_.size() * 4 +
         out_.size() * 4 + shorter_.size() * 4 + weight_.size() * 8 + coldWeight_.size() * 8 + hot_.size() * 4;
}

template void WordAutomaton::Score(std::string_view, const std::uint64_t*, std::size_t, std::size_t,
                                   ScoreSink&) const;
template void WordAutomaton::Score(std::string_view, const std::uint64_t*, std::size_t, std::size_t,
                                   WordHits&) const;

}  // namespace murlind::search
