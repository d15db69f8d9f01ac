// SPDX-License-Identifier: GPL-3.0-or-later
// The token search: every word searched once in the distinct tokens, then
// its weight added to the holders of the tokens that hold it.
#include "core/search/token_search.h"

#include <algorithm>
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
}  // namespace

void AddHolders(const TokenIndex& index, std::span<const TokenWord> words, std::size_t first, std::size_t last,
                ScoreSink& sink) {
  constexpr std::size_t kBlockNodes = 262144;
  std::vector<std::uint64_t> seen(kBlockNodes / 64);
  std::vector<std::uint32_t> touched(kBlockNodes / 64 + 1);  // the words of `seen` set, each once
  // One cursor per distinct token: no more than the index holds, whatever the input.
  // They go in the order of the tokens, which is the order of their codes.
  constexpr std::uint32_t kNone = UINT32_MAX;
  std::vector<std::uint32_t> cursorOf(index.tokens(), kNone);
  for (const TokenWord& w : words)
    for (const std::uint32_t token : w.tokens) cursorOf[token] = 0;
  std::vector<Cursor> cursors;
  std::uint64_t holders = 0;
  for (std::uint32_t token = 0; token < cursorOf.size(); ++token) {
    if (cursorOf[token] == kNone) continue;
    cursorOf[token] = static_cast<std::uint32_t>(cursors.size());
    cursors.emplace_back(index, token, first);
    holders += index.Holders(token);
  }
  std::vector<std::uint32_t> uses;  // each word's cursors, from[w] on
  std::vector<std::size_t> from;
  std::uint64_t total = 0;  // the words' weights
  double visits = 0;        // the words' holders
  for (const TokenWord& w : words) {
    from.push_back(uses.size());
    total += w.word.weight;
    for (const std::uint32_t token : w.tokens) {
      uses.push_back(cursorOf[token]);
      visits += index.Holders(token);
    }
  }
  from.push_back(uses.size());
  // The uses' slices lie anywhere in a block's decoded holders, far beyond
  // the caches: each is asked for a few uses ahead.
  constexpr std::size_t kAhead = 4;
  uses.insert(uses.end(), kAhead, static_cast<std::uint32_t>(cursors.size()));
  // A walk that adds to each node twice or more on average, and whose
  // holders the list of scored nodes may not hold, adds up a block's scores
  // in 32 bits, small enough to stay in the core's cache, then adds them to
  // the scores at once; it gives the list up at the start rather than on
  // the way. Any other walk adds straight to the scores, listing while it can.
    bool local = visits >= cost::kLocalVisitsPerNode * static_cast<double>(last - first) && total <= UINT32_MAX;
  if (local && sink.listing && holders > sink.mostListed - std::min(sink.mostListed, sink.listed->size()))
    sink.listing = false;
  local = local && !sink.listing;
  std::vector<std::uint32_t> blockScore(local ? kBlockNodes : 0);
  std::vector<std::uint32_t> decoded;
  std::vector<std::size_t> slice(cursors.size() + 1);  // each cursor's holders in the block: decoded[slice[i], slice[i + 1])
  for (std::size_t block = first; block < last; block += kBlockNodes) {
    const std::size_t end = std::min(last, block + kBlockNodes);
    decoded.clear();
    // The cursors resume where their codes lie, far apart: each is asked for a few ahead.
    constexpr std::size_t kCursorAhead = 8;
    for (std::size_t i = 0; i < cursors.size(); ++i) {
      if (i + kCursorAhead < cursors.size()) cursors[i + kCursorAhead].holding.Prefetch();
      slice[i] = decoded.size();
      for (Cursor& c = cursors[i]; c.more && c.next < end; c.Advance()) decoded.push_back(c.next);
    }
    slice[cursors.size()] = decoded.size();
    for (std::size_t w = 0; w < words.size(); ++w) {
      const std::uint64_t weight = words[w].word.weight;
      const std::uint32_t* const u0 = uses.data() + from[w];
      const std::uint32_t* const u1 = uses.data() + from[w + 1];
      if (u1 - u0 == 1) {
        __builtin_prefetch(decoded.data() + slice[u0[kAhead]]);
        if (local) {
          const auto w32 = static_cast<std::uint32_t>(weight);
          for (std::size_t k = slice[*u0]; k < slice[*u0 + 1]; ++k) blockScore[decoded[k] - block] += w32;
        } else if (sink.listing) {
          for (std::size_t k = slice[*u0]; k < slice[*u0 + 1]; ++k) sink.Add(decoded[k], weight);
        } else {
          for (std::size_t k = slice[*u0]; k < slice[*u0 + 1]; ++k) sink.score[decoded[k]] += weight;
        }
        continue;
      }
      std::size_t touchedWords = 0;
      for (const std::uint32_t* u = u0; u < u1; ++u) {
        __builtin_prefetch(decoded.data() + slice[u[kAhead]]);
        for (std::size_t k = slice[*u]; k < slice[*u + 1]; ++k) {
          const std::size_t at = decoded[k] - block;
          const std::uint64_t bits = seen[at / 64], bit = std::uint64_t{1} << (at % 64);
          if (local) {
            blockScore[at] += static_cast<std::uint32_t>(weight) & static_cast<std::uint32_t>(((bits & bit) >> (at % 64)) - 1);
          } else if (sink.listing) {
            if (bits & bit) continue;
            sink.Add(decoded[k], weight);
          } else {
            // Without branches: which nodes are new to the word is anyone's guess.
            sink.score[decoded[k]] += weight & (((bits & bit) >> (at % 64)) - 1);
          }
          touched[touchedWords] = static_cast<std::uint32_t>(at / 64);
          touchedWords += bits == 0;
          seen[at / 64] = bits | bit;
        }
      }
      for (std::size_t i = 0; i < touchedWords; ++i) seen[touched[i]] = 0;
    }
    if (local) {
      for (std::size_t i = 0; i < end - block; ++i) {
        sink.score[block + i] += blockScore[i];
        blockScore[i] = 0;
      }
    }
  }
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
