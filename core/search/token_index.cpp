// SPDX-License-Identifier: GPL-3.0-or-later
// Building the token index: the distinct tokens found by hashing, then each one's nodes coded.
#include "core/search/token_index.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

#include "core/search/on_threads.h"

namespace murlind {
namespace {

std::uint64_t HashToken(const char* p, std::size_t n) noexcept {
  std::uint64_t h = n * 0x9E3779B97F4A7C15u;
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t chunk;
    std::memcpy(&chunk, p, 8);
    h = (h ^ chunk) * 0xBF58476D1CE4E5B9u;
    h ^= h >> 31;
  }
  if (n > 0) {
    std::uint64_t chunk = 0;
    std::memcpy(&chunk, p, n);
    h = (h ^ chunk) * 0xBF58476D1CE4E5B9u;
  }
  h ^= h >> 29;
  return h * 0x94D049BB133111EBu;
}

// Bits taken by one token's code: its low bits, then one bit per holder and
// one per value of the high part.
std::uint64_t CodeBits(std::uint64_t nodes, std::uint64_t holders) noexcept {
  const unsigned low = TokenIndex::LowBits(nodes, holders);
  return holders * low + holders + ((nodes - 1) >> low) + 1;
}

// What each distinct token costs beside its bytes and its code.
constexpr std::size_t kPerToken = sizeof(std::uint64_t) * 2 + sizeof(std::uint32_t);

// The distinct tokens as a load finds them: a hash table (open addressing,
// each slot a token's number plus one, never more than half full) over the
// tokens side by side, and per token the last node that held it, plus
// one, and how many do.
struct TokenTable {
  std::vector<char> dictionary;
  std::vector<std::uint64_t> tokenStarts{0};
  std::vector<std::uint32_t> lastHolder, holders;
  std::vector<std::uint32_t> slots = std::vector<std::uint32_t>(1024);
  std::size_t mask = slots.size() - 1;
  std::size_t spent = 0;  // the index's bytes before the codes

  static constexpr std::uint32_t kFull = std::numeric_limits<std::uint32_t>::max();

  // The number of the token p[0, n), made when new; kFull once the index
  // would take more than `maxBytes`.
  std::uint32_t TokenOf(const char* p, std::size_t n, std::size_t maxBytes) {
    for (std::size_t slot = HashToken(p, n) & mask;; slot = (slot + 1) & mask) {
      const std::uint32_t s = slots[slot];
      if (s == 0) {
        spent += n + kPerToken;
        if (spent > maxBytes || holders.size() + 1 >= kFull) return kFull;
        const auto token = static_cast<std::uint32_t>(holders.size());
        dictionary.insert(dictionary.end(), p, p + n);
        tokenStarts.push_back(dictionary.size());
        lastHolder.push_back(0);
        holders.push_back(0);
        slots[slot] = token + 1;
        if (holders.size() * 2 > slots.size()) Grow();
        return token;
      }
      const std::uint32_t t = s - 1;
      if (tokenStarts[t + 1] - tokenStarts[t] == n && std::memcmp(dictionary.data() + tokenStarts[t], p, n) == 0)
        return t;
    }
  }

  void Grow() {
    std::vector<std::uint32_t> grown(slots.size() * 2);
    mask = grown.size() - 1;
    for (std::uint32_t t = 0; t < holders.size(); ++t) {
      std::size_t at = HashToken(dictionary.data() + tokenStarts[t], tokenStarts[t + 1] - tokenStarts[t]) & mask;
      while (grown[at] != 0) at = (at + 1) & mask;
      grown[at] = t + 1;
    }
    slots = std::move(grown);
  }
};

// One part of the nodes, [first, last), as a thread reads it: its own table
// of the tokens it meets, numbered as it first meets them, and the tokens of
// each of its nodes, each once per node, a node's end marked kFull.
struct PartTokens {
  std::size_t first = 0, last = 0;
  TokenTable table;
  std::vector<std::uint32_t> held;
  std::vector<std::uint32_t> global;  // each of its tokens' number in the index
  // Each of its tokens' holders in the parts before it: the rank, among the
  // token's holders, of the first node of this part that holds it.
  std::vector<std::uint32_t> rankBefore;

  // False when the part alone would make the index too big, or on `stop`.
  bool Read(const char* bytes, const std::uint64_t* starts, std::size_t maxBytes, const std::atomic<bool>* stop,
            std::atomic<bool>& failed) {
    // One entry per token and one per node at most: counted first, so the
    // list is never copied as it grows (at 10M phrases, 40 MB a part).
    held.reserve(static_cast<std::size_t>(std::count(bytes + starts[first], bytes + starts[last], ' ')) +
                 2 * (last - first));
    for (std::size_t node = first; node < last; ++node) {
      if (node % 4096 == 0 && ((stop && stop->load(std::memory_order_relaxed)) || failed.load(std::memory_order_relaxed)))
        return false;
      const char* p = bytes + starts[node];
      const char* const end = bytes + starts[node + 1];
      while (p < end) {
        const char* space = static_cast<const char*>(std::memchr(p, ' ', static_cast<std::size_t>(end - p)));
        if (!space) space = end;
        const std::size_t n = static_cast<std::size_t>(space - p);
        if (n > 0) {
          const std::uint32_t token = table.TokenOf(p, n, maxBytes);
          if (token == TokenTable::kFull) return false;
          if (table.lastHolder[token] != node + 1) {
            table.lastHolder[token] = static_cast<std::uint32_t>(node + 1);
            ++table.holders[token];
            held.push_back(token);
          }
        }
        p = space + 1;
      }
      held.push_back(TokenTable::kFull);
    }
    table.slots = {};
    table.lastHolder = {};
    return true;
  }
};

// The parts' tokens in one table, numbered as the nodes first hold them
// (the parts lie in node order), with how many nodes hold each.
bool Merge(std::vector<PartTokens>& parts, TokenTable& all, std::size_t maxBytes) {
  for (PartTokens& part : parts) {
    const TokenTable& own = part.table;
    part.global.resize(own.holders.size());
    part.rankBefore.resize(own.holders.size());
    for (std::uint32_t t = 0; t < own.holders.size(); ++t) {
      const std::uint32_t g = all.TokenOf(own.dictionary.data() + own.tokenStarts[t],
                                          own.tokenStarts[t + 1] - own.tokenStarts[t], maxBytes);
      if (g == TokenTable::kFull) return false;
      part.global[t] = g;
      part.rankBefore[t] = all.holders[g];
      all.holders[g] += own.holders[t];
    }
  }
  return true;
}

// The holders one part's nodes give coded, Elias-Fano: each holder's low
// bits, then its bit in the high part at its high bits plus its rank among
// the token's holders. Each thread codes the nodes of its own part, once.
// A part's holders of a token fill known stretches of the token's code (its
// ranks are [before, before + count), its nodes [first, last)); only the
// words at the ends of a stretch may also be written by another part or
// token, so only those are set atomically: a locked write per holder would
// stall on every cache miss of the scattered writes.
void CodeHolders(const PartTokens& part, const std::vector<std::uint32_t>& holders,
                 const std::vector<std::uint8_t>& lowBits, const std::vector<std::uint64_t>& codeStarts,
                 std::vector<std::uint64_t>& bits) {
  auto set = [&](std::uint64_t word, std::uint64_t value, std::uint64_t endA, std::uint64_t endB) {
    if (word == endA || word == endB)
      std::atomic_ref<std::uint64_t>(bits[word]).fetch_or(value, std::memory_order_relaxed);
    else
      bits[word] |= value;
  };
  std::vector<std::uint32_t> rank = part.rankBefore;
  std::uint64_t node = part.first;
  // The writes scatter over the whole code, far beyond the cache: each is
  // asked for a few holders ahead, where the holder's rank and node are
  // what they are now or a little more.
  constexpr std::size_t kAhead = 24;
  const std::size_t size = part.held.size();
  for (std::size_t at = 0; at < size; ++at) {
    if (at + kAhead < size && part.held[at + kAhead] != TokenTable::kFull) {
      const std::uint32_t ahead = part.held[at + kAhead], token = part.global[ahead];
      const unsigned low = lowBits[token];
      const std::uint64_t code = codeStarts[token];
      __builtin_prefetch(&bits[(code + rank[ahead] * std::uint64_t{low}) >> 6], 1);
      __builtin_prefetch(&bits[(code + holders[token] * std::uint64_t{low} + (node >> low) + rank[ahead]) >> 6], 1);
    }
    const std::uint32_t local = part.held[at];
    if (local == TokenTable::kFull) {
      ++node;
      continue;
    }
    const std::uint32_t token = part.global[local];
    const std::uint64_t n = holders[token], before = part.rankBefore[local], count = part.table.holders[local];
    const std::uint64_t i = rank[local]++;
    const unsigned low = lowBits[token];
    const std::uint64_t code = codeStarts[token];
    if (low > 0) {
      const std::uint64_t lowAt = code + i * low, first = (code + before * low) >> 6;
      const std::uint64_t last = (code + (before + count) * low - 1) >> 6;
      const std::uint64_t v = node & ((std::uint64_t{1} << low) - 1);
      set(lowAt >> 6, v << (lowAt & 63), first, last);
      if ((lowAt & 63) + low > 64) set((lowAt >> 6) + 1, v >> (64 - (lowAt & 63)), first, last);
    }
    const std::uint64_t high = code + n * low + before;
    const std::uint64_t first = (high + (part.first >> low)) >> 6;
    const std::uint64_t last = (high + ((part.last - 1) >> low) + count - 1) >> 6;
    const std::uint64_t highAt = high + (node >> low) + (i - before);
    set(highAt >> 6, std::uint64_t{1} << (highAt & 63), first, last);
  }
}

}  // namespace

TokenIndex TokenIndex::Build(const char* bytes, const std::uint64_t* starts, std::size_t nodes, std::size_t maxBytes,
                             const std::atomic<bool>* stop, unsigned threads) {
  TokenIndex index;
  if (nodes == 0 || nodes >= std::numeric_limits<std::uint32_t>::max()) return index;
  // Parts of a few nodes each are allowed, so that small memories test the merge.
  constexpr std::size_t kLeastPart = 64;
  const std::size_t parts = std::clamp<std::size_t>(std::min<std::size_t>(threads, nodes / kLeastPart), 1, 64);
  std::vector<PartTokens> read(parts);
  for (std::size_t k = 0; k < parts; ++k) {
    read[k].first = nodes * k / parts;
    read[k].last = nodes * (k + 1) / parts;
  }
  std::atomic<bool> failed{false};
  search::OnThreads(parts, [&](std::size_t k) {
    if (!read[k].Read(bytes, starts, maxBytes, stop, failed)) failed = true;
  });
  TokenTable all;
  if (failed || !Merge(read, all, maxBytes)) return index;

  const std::size_t tokens = all.holders.size();
  std::vector<std::uint64_t> codeStarts(tokens + 1);
  for (std::size_t t = 0; t < tokens; ++t) codeStarts[t + 1] = codeStarts[t] + CodeBits(nodes, all.holders[t]);
  const std::size_t words = codeStarts[tokens] / 64 + 2;  // one more, for the reader's look past the end
  if (all.spent + words * sizeof(std::uint64_t) > maxBytes) return index;
  std::vector<std::uint64_t> bits(words);
  std::vector<std::uint8_t> lowBits(tokens);
  for (std::size_t t = 0; t < tokens; ++t) lowBits[t] = static_cast<std::uint8_t>(LowBits(nodes, all.holders[t]));
  search::OnThreads(parts, [&](std::size_t k) { CodeHolders(read[k], all.holders, lowBits, codeStarts, bits); });

  all.dictionary.shrink_to_fit();
  all.tokenStarts.shrink_to_fit();
  all.holders.shrink_to_fit();
  index.nodes_ = nodes;
  index.dictionary_ = std::move(all.dictionary);
  index.tokenStarts_ = std::move(all.tokenStarts);
  index.holders_ = std::move(all.holders);
  index.codeStarts_ = std::move(codeStarts);
  index.bits_ = std::move(bits);
  return index;
}

std::size_t TokenIndex::footprint() const noexcept {
  return dictionary_.capacity() + tokenStarts_.capacity() * sizeof(std::uint64_t) +
         holders_.capacity() * sizeof(std::uint32_t) + codeStarts_.capacity() * sizeof(std::uint64_t) +
         bits_.capacity() * sizeof(std::uint64_t);
}

TokenIndex::Holding::Holding(const TokenIndex& index, std::size_t token) noexcept
    : bits_(index.bits_.data()),
      lowStart_(index.codeStarts_[token]),
      left_(index.holders_[token]),
      lowBits_(LowBits(index.nodes_, index.holders_[token])) {
  lowMask_ = (std::uint64_t{1} << lowBits_) - 1;
  highStart_ = lowStart_ + std::uint64_t{left_} * lowBits_;
  word_ = highStart_ >> 6;
  high_ = bits_[word_] & (~std::uint64_t{0} << (highStart_ & 63));
}

}  // namespace murlind
