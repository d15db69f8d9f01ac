// SPDX-License-Identifier: GPL-3.0-or-later
// The token search: every word searched once in the distinct tokens, then
// its weight added to the holders of the tokens that hold it.
#include "core/search/token_search.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <utility>

#include "core/search/automaton.h"
#include "core/search/cost_model.h"

namespace murlind::search {
namespace {

// Where a token's walk has got to: its next holder, or none.
struct Cursor {
  TokenIndex::Holding holding;
  std::uint32_t next = 0;
  bool more = false;
  Cursor(const TokenIndex& index, std::uint32_t token, std::size_t first) : holding(index, token) {
    holding.SkipBelow(first);
    while ((more = holding.Next(next)) && next < first) {
    }
  }
  void Advance() { more = holding.Next(next); }
};

// Adds each word's weight once to each node in [first, last) that holds one
// of its tokens. The nodes go in blocks: in each, every token's holders are
// decoded once, however many words it holds, and then each word's tokens
// are read from there; a node holding several tokens of a word is told by
// its bit in `seen`, cleared again after the word.
class HolderWalk {
 public:
  HolderWalk(const TokenWalk& walk, std::size_t first, std::size_t last, ScoreSink& sink)
      : walk_(walk), first_(first), last_(last), sink_(sink) {}

  void Run() {
    cursors_.reserve(walk_.tokens.size());
    for (const std::uint32_t token : walk_.tokens) cursors_.emplace_back(walk_.index, token, first_);
    ChooseHowToAdd();
    slice_.resize(cursors_.size() + 1);
    for (std::size_t block = first_; block < last_; block += kBlockNodes) {
      const std::size_t end = std::min(last_, block + kBlockNodes);
      Decode(end);
      for (std::size_t w = 0; w < walk_.words.size(); ++w) {
        const std::uint32_t* const u0 = walk_.uses.data() + walk_.from[w];
        const std::uint32_t* const u1 = walk_.uses.data() + walk_.from[w + 1];
        if (u1 - u0 == 1)
          AddToken(*u0, u0[kAhead], walk_.words[w].word.weight, block);
        else
          AddTokens(u0, u1, walk_.words[w].word.weight, block);
      }
      if (local_) {
        for (std::size_t i = 0; i < end - block; ++i) {
          sink_.score[block + i] += blockScore_[i];
          blockScore_[i] = 0;
        }
      }
    }
  }

 private:
  static constexpr std::size_t kBlockNodes = 262144;
  // The uses' slices lie anywhere in a block's decoded holders, far beyond
  // the caches: each is asked for a few uses ahead.
  static constexpr std::size_t kAhead = TokenWalk::kAhead;

  // A walk that adds to each node twice or more on average, and whose
  // holders the list of scored nodes may not hold, adds up a block's scores
  // in 32 bits, small enough to stay in the core's cache, then adds them to
  // the scores at once; it gives the list up at the start rather than on
  // the way. Any other walk adds straight to the scores, listing while it
  // can. A slice decides as its whole walk would.
  void ChooseHowToAdd() {
    local_ = walk_.visits >= cost::kLocalVisitsPerNode * static_cast<double>(walk_.last - walk_.first) &&
             walk_.weights <= UINT32_MAX;
    if (local_ && sink_.listing && walk_.holders > sink_.mostListed - std::min(sink_.mostListed, sink_.listed->size()))
      sink_.listing = false;
    local_ = local_ && !sink_.listing;
    const std::size_t blockNodes = std::min(kBlockNodes, last_ - first_);
    blockScore_.assign(local_ ? blockNodes : 0, 0);
    seen_.assign(blockNodes / 64 + 1, 0);
    touched_.assign(blockNodes / 64 + 2, 0);
  }

  // Every cursor's holders before `end`: cursor i's are decoded_[slice_[i], slice_[i + 1]).
  void Decode(std::size_t end) {
    decoded_.clear();
    // The cursors resume where their codes lie, far apart: each is asked for a few ahead.
    constexpr std::size_t kCursorAhead = 8;
    for (std::size_t i = 0; i < cursors_.size(); ++i) {
      if (i + kCursorAhead < cursors_.size()) cursors_[i + kCursorAhead].holding.Prefetch();
      slice_[i] = decoded_.size();
      for (Cursor& c = cursors_[i]; c.more && c.next < end; c.Advance()) decoded_.push_back(c.next);
    }
    slice_[cursors_.size()] = decoded_.size();
  }

  // A word of one token: each holder gets the weight.
  void AddToken(std::uint32_t use, std::uint32_t ahead, std::uint64_t weight, std::size_t block) {
    const std::uint32_t* const decoded = decoded_.data();
    const std::size_t* const slice = slice_.data();
    __builtin_prefetch(decoded + slice[ahead]);
    if (local_) {
      const auto w32 = static_cast<std::uint32_t>(weight);
      std::uint32_t* const blockScore = blockScore_.data();
      for (std::size_t k = slice[use]; k < slice[use + 1]; ++k) blockScore[decoded[k] - block] += w32;
    } else if (sink_.listing) {
      for (std::size_t k = slice[use]; k < slice[use + 1]; ++k) sink_.Add(decoded[k], weight);
    } else {
      std::uint64_t* const score = sink_.score;
      for (std::size_t k = slice[use]; k < slice[use + 1]; ++k) score[decoded[k]] += weight;
    }
  }

  // A word of several tokens: each holder of any of them gets the weight once.
  void AddTokens(const std::uint32_t* u0, const std::uint32_t* u1, std::uint64_t weight, std::size_t block) {
    const std::uint32_t* const decoded = decoded_.data();
    const std::size_t* const slice = slice_.data();
    std::uint64_t* const seen = seen_.data();
    std::size_t touchedWords = 0;
    for (const std::uint32_t* u = u0; u < u1; ++u) {
      __builtin_prefetch(decoded + slice[u[kAhead]]);
      for (std::size_t k = slice[*u]; k < slice[*u + 1]; ++k) {
        const std::size_t at = decoded[k] - block;
        const std::uint64_t bits = seen[at / 64], bit = std::uint64_t{1} << (at % 64);
        if (local_) {
          blockScore_[at] +=
              static_cast<std::uint32_t>(weight) & static_cast<std::uint32_t>(((bits & bit) >> (at % 64)) - 1);
        } else if (sink_.listing) {
          if (bits & bit) continue;
          sink_.Add(decoded[k], weight);
        } else {
          // Without branches: which nodes are new to the word is anyone's guess.
          sink_.score[decoded[k]] += weight & (((bits & bit) >> (at % 64)) - 1);
        }
        touched_[touchedWords] = static_cast<std::uint32_t>(at / 64);
        touchedWords += bits == 0;
        seen[at / 64] = bits | bit;
      }
    }
    for (std::size_t i = 0; i < touchedWords; ++i) seen[touched_[i]] = 0;
  }

  const TokenWalk& walk_;
  std::size_t first_, last_;
  ScoreSink& sink_;
  std::vector<Cursor> cursors_;  // one per token of the walk, in its order
  bool local_ = false;
  std::vector<std::uint32_t> blockScore_, decoded_;
  std::vector<std::size_t> slice_;
  std::vector<std::uint64_t> seen_;
  std::vector<std::uint32_t> touched_;  // the words of `seen_` set, each once
};

}  // namespace

namespace {

// The distinct tokens of the words, ascending, and each use's place among
// them. Few tokens are sorted; many are marked in a table of every token,
// which costs a pass over the whole table however few there are.
std::vector<std::uint32_t> PlaceTokens(const TokenIndex& index, std::span<const TokenWord> words,
                                       std::vector<std::uint32_t>& uses) {
  std::vector<std::uint32_t> tokens;
  for (const TokenWord& w : words) tokens.insert(tokens.end(), w.tokens.begin(), w.tokens.end());
  if (tokens.size() * 16 <= index.tokens()) {
    std::sort(tokens.begin(), tokens.end());
    tokens.erase(std::unique(tokens.begin(), tokens.end()), tokens.end());
    for (const TokenWord& w : words)
      for (const std::uint32_t token : w.tokens)
        uses.push_back(static_cast<std::uint32_t>(std::lower_bound(tokens.begin(), tokens.end(), token) - tokens.begin()));
    return tokens;
  }
  constexpr std::uint32_t kNone = UINT32_MAX;
  std::vector<std::uint32_t> placeOf(index.tokens(), kNone);
  for (const std::uint32_t token : tokens) placeOf[token] = 0;
  tokens.clear();
  for (std::uint32_t token = 0; token < placeOf.size(); ++token) {
    if (placeOf[token] == kNone) continue;
    placeOf[token] = static_cast<std::uint32_t>(tokens.size());
    tokens.push_back(token);
  }
  for (const TokenWord& w : words)
    for (const std::uint32_t token : w.tokens) uses.push_back(placeOf[token]);
  return tokens;
}

}  // namespace

// One cursor per distinct token: no more than the index holds, whatever
// the input.
TokenWalk::TokenWalk(const TokenIndex& tokenIndex, std::span<const TokenWord> walked, std::size_t begin,
                     std::size_t end)
    : index(tokenIndex), words(walked), first(begin), last(end) {
  tokens = PlaceTokens(index, words, uses);
  for (const std::uint32_t token : tokens) holders += index.Holders(token);
  std::size_t at = 0;
  for (const TokenWord& w : words) {
    from.push_back(at);
    at += w.tokens.size();
    weights += w.word.weight;
    for (const std::uint32_t token : w.tokens) visits += index.Holders(token);
  }
  from.push_back(at);
  uses.insert(uses.end(), kAhead, static_cast<std::uint32_t>(tokens.size()));
}

void AddHolders(const TokenWalk& walk, std::size_t first, std::size_t last, ScoreSink& sink) {
  assert(walk.first <= first && last <= walk.last);
  if (first < last) HolderWalk(walk, first, last, sink).Run();
}

std::vector<TokenWord> FindTokens(const TokenIndex& index, std::span<const ScoredWord> words) {
  // Every word in the tokens at once, each told apart by its number plus one
  // as its weight (a weight of 0 would mark no word).
  std::vector<ScoredWord> numbered(words.size());
  for (std::size_t i = 0; i < words.size(); ++i) numbered[i] = {words[i].word, i + 1};
  std::vector<std::pair<std::uint32_t, std::uint32_t>> found;
  const WordAutomaton automaton(numbered, cost::DenseCells(numbered));
  WordHits hits{&found};
  automaton.Score(index.dictionary(), index.tokenStarts().data(), 0, index.tokens(), hits);
  std::vector<TokenWord> tokenWords(words.size());
  for (std::size_t i = 0; i < words.size(); ++i) tokenWords[i].word = words[i];
  for (const auto& [token, word] : found) {
    TokenWord& w = tokenWords[word - 1];
    w.tokens.push_back(token);
    w.cost += cost::kToken + cost::kHolder * index.Holders(token);
  }
  return tokenWords;
}

}  // namespace murlind::search
