// SPDX-License-Identifier: GPL-3.0-or-later
// The phrases' space-separated tokens, each kept once, and the nodes that hold each.
#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "core/search/bit_count.h"

namespace murlind {

// A word holds no space, so every place it occurs lies inside one token of
// a phrase: the nodes holding a word are those holding a token that holds
// it. Real text repeats its words, so the distinct tokens are far fewer
// bytes than the phrases, and searching them is far cheaper than searching
// every byte. Each token's nodes are kept Elias-Fano coded, about
// 2 + log2(nodes / holders) bits per holder.
class TokenIndex {
 public:
  TokenIndex() = default;
  // Indexes nodes [0, nodes), node i being bytes[starts[i], starts[i + 1]).
  // Gives an empty index when it would take more than `maxBytes`: a memory
  // of ever new tokens gains nothing from one, or once `stop` turns true.
  // A big memory is read and coded in parts on up to `threads` threads,
  // which give the same index as one. Throws std::bad_alloc.
  static TokenIndex Build(const char* bytes, const std::uint64_t* starts, std::size_t nodes, std::size_t maxBytes,
                          const std::atomic<bool>* stop = nullptr, unsigned threads = 1);

  bool empty() const noexcept { return tokenStarts_.empty(); }
  // The nodes indexed are [0, nodes()).
  std::size_t nodes() const noexcept { return nodes_; }
  std::size_t tokens() const noexcept { return empty() ? 0 : tokenStarts_.size() - 1; }
  // Every distinct token side by side: token t is
  // dictionary()[tokenStarts()[t], tokenStarts()[t + 1]).
  std::string_view dictionary() const noexcept { return {dictionary_.data(), dictionary_.size()}; }
  std::span<const std::uint64_t> tokenStarts() const noexcept { return tokenStarts_; }
  // How many nodes hold the token.
  std::uint32_t Holders(std::size_t token) const noexcept { return holders_[token]; }
  std::size_t footprint() const noexcept;

  // The nodes holding one token, in ascending order.
  class Holding {
   public:
    Holding(const TokenIndex& index, std::size_t token) noexcept;
    // The next node, or false when there is none.
    bool Next(std::uint32_t& node) noexcept {
      if (left_ == 0) return false;
      while (high_ == 0) high_ = bits_[++word_];
      const std::uint64_t at = word_ * 64 + static_cast<unsigned>(std::countr_zero(high_));
      high_ &= high_ - 1;
      node = static_cast<std::uint32_t>((at - highStart_ - index_) << lowBits_ | Low());
      ++index_;
      --left_;
      return true;
    }

    // Passes over the holders below `node` without decoding them: the
    // high bits of a holder below node >> lowBits lie before the
    // (node >> lowBits)-th zero of the high part, so whole words of those
    // are counted, not read holder by holder. Holders of the bucket of
    // `node` itself that lie below it are left for Next to pass. For a
    // holding not yet read from.
    void SkipBelow(std::uint64_t node) noexcept {
      std::uint64_t zeros = node >> lowBits_;  // still to pass
      std::uint64_t from = highStart_ & 63;    // the first bit of word_ not yet passed
      for (;;) {
        const auto ones = static_cast<std::uint64_t>(search::BitCount(high_));
        const std::uint64_t gaps = 64 - from - ones;
        // The word's last holder may be the token's last, with the next
        // token's code behind it: such a word is left to Next.
        if (gaps >= zeros || ones >= left_) return;
        zeros -= gaps;
        index_ += ones;
        left_ -= static_cast<std::uint32_t>(ones);
        high_ = bits_[++word_];
        from = 0;
      }
    }

    // Asks for the memory the next Next() reads, for a walk that resumes
    // many holdings in turn.
    void Prefetch() const noexcept {
      __builtin_prefetch(bits_ + word_);
      __builtin_prefetch(reinterpret_cast<const unsigned char*>(bits_) + ((lowStart_ + index_ * lowBits_) >> 3));
    }

   private:
    // Eight bytes from the one holding the first bit: with at most 32 low
    // bits they hold them all, and the code ends a word early enough.
    std::uint64_t Low() const noexcept {
      const std::uint64_t pos = lowStart_ + index_ * lowBits_;
      if constexpr (std::endian::native == std::endian::little) {
        std::uint64_t v;
        std::memcpy(&v, reinterpret_cast<const unsigned char*>(bits_) + (pos >> 3), sizeof v);
        return (v >> (pos & 7)) & lowMask_;
      } else {
        const unsigned shift = pos & 63;
        std::uint64_t v = bits_[pos >> 6] >> shift;
        if (shift + lowBits_ > 64) v |= bits_[(pos >> 6) + 1] << (64 - shift);
        return v & lowMask_;
      }
    }
    const std::uint64_t* bits_;
    std::uint64_t lowStart_, highStart_, index_ = 0, word_, high_;
    std::uint64_t lowMask_;
    std::uint32_t left_;
    unsigned lowBits_;
  };

  // The low bits kept per holder of a token held by `holders` of `nodes` nodes.
  static unsigned LowBits(std::uint64_t nodes, std::uint64_t holders) noexcept {
    return holders >= nodes ? 0 : static_cast<unsigned>(std::bit_width(nodes / holders)) - 1;
  }

 private:
  std::size_t nodes_ = 0;
  std::vector<char> dictionary_;
  std::vector<std::uint64_t> tokenStarts_;
  std::vector<std::uint32_t> holders_;
  // Where each token's low bits begin in bits_; its high bits follow them.
  std::vector<std::uint64_t> codeStarts_;
  std::vector<std::uint64_t> bits_;
};

}  // namespace murlind
