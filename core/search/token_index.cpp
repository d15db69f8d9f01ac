// SPDX-License-Identifier: GPL-3.0-or-later
// Building the token index: the distinct tokens found by hashing, then each one's nodes coded.
#include "core/search/token_index.h"

#include <cstring>
#include <limits>
#include <utility>
#include <vector>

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

// Every token's holders coded, Elias-Fano: each holder's low bits, then its
// bit in the high part at its high bits plus its rank. `held` lists the
// tokens of every node, each once per node, a node's end marked kFull.
void CodeHolders(const std::vector<std::uint32_t>& held, const std::vector<std::uint32_t>& holders,
                 const std::vector<std::uint64_t>& codeStarts, std::size_t nodes, std::vector<std::uint64_t>& bits) {
  std::vector<std::uint32_t> rank(holders.size());
  std::uint64_t node = 0;
  for (const std::uint32_t token : held) {
    if (token == TokenTable::kFull) {
      ++node;
      continue;
    }
    const std::uint64_t n = holders[token], i = rank[token]++;
    const unsigned low = TokenIndex::LowBits(nodes, n);
    const std::uint64_t lowAt = codeStarts[token] + i * low;
    if (low > 0) {
      const std::uint64_t v = node & ((std::uint64_t{1} << low) - 1);
      bits[lowAt >> 6] |= v << (lowAt & 63);
      if ((lowAt & 63) + low > 64) bits[(lowAt >> 6) + 1] |= v >> (64 - (lowAt & 63));
    }
    const std::uint64_t highAt = codeStarts[token] + n * low + (node >> low) + i;
    bits[highAt >> 6] |= std::uint64_t{1} << (highAt & 63);
  }
}

}  // namespace

TokenIndex TokenIndex::Build(const char* bytes, const std::uint64_t* starts, std::size_t nodes, std::size_t maxBytes,
                             const std::atomic<bool>* stop) {
  TokenIndex index;
  if (nodes == 0 || nodes >= std::numeric_limits<std::uint32_t>::max()) return index;
  TokenTable table;
  std::vector<std::uint32_t> held;  // the tokens of every node, each once per node, a node's end marked
  held.reserve(nodes * 4);
  for (std::size_t node = 0; node < nodes; ++node) {
    if (stop && node % 4096 == 0 && stop->load(std::memory_order_relaxed)) return index;
    const char* p = bytes + starts[node];
    const char* const end = bytes + starts[node + 1];
    while (p < end) {
      const char* space = static_cast<const char*>(std::memchr(p, ' ', static_cast<std::size_t>(end - p)));
      if (!space) space = end;
      const std::size_t n = static_cast<std::size_t>(space - p);
      if (n > 0) {
        const std::uint32_t token = table.TokenOf(p, n, maxBytes);
        if (token == TokenTable::kFull) return index;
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

  const std::size_t tokens = table.holders.size();
  std::vector<std::uint64_t> codeStarts(tokens + 1);
  for (std::size_t t = 0; t < tokens; ++t) codeStarts[t + 1] = codeStarts[t] + CodeBits(nodes, table.holders[t]);
  const std::size_t words = codeStarts[tokens] / 64 + 2;  // one more, for the reader's look past the end
  if (table.spent + words * sizeof(std::uint64_t) > maxBytes) return index;
  std::vector<std::uint64_t> bits(words);
  CodeHolders(held, table.holders, codeStarts, nodes, bits);

  table.dictionary.shrink_to_fit();
  table.tokenStarts.shrink_to_fit();
  table.holders.shrink_to_fit();
  index.nodes_ = nodes;
  index.dictionary_ = std::move(table.dictionary);
  index.tokenStarts_ = std::move(table.tokenStarts);
  index.holders_ = std::move(table.holders);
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
