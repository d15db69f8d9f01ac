// SPDX-License-Identifier: GPL-3.0-or-later
// The sweep in plain C++: eight bytes at a time in a 64-bit word.

#include <bit>
#include <cstring>

#include "core/search/sweep.h"
#include "core/search/kernels.h"

namespace murlind::search {
namespace {

struct Portable {
  static std::uint64_t Mask8(const char* p, std::uint64_t splat) {
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
    x ^= splat;
    // The high bit of each byte that is zero, exactly (no borrow between
    // bytes): the SWAR zero-byte trick.
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    const std::uint64_t zero = ~(((x & kLow7) + kLow7) | x | kLow7);
    // Gather the eight high bits into one byte, byte 0's bit lowest.
    return ((zero >> 7) * 0x0102040810204080ull) >> 56;
  }
  using Splat = std::uint64_t;
  static Splat Splat1(unsigned char c) { return 0x0101010101010101ull * c; }
  static std::uint64_t Mask(const char* p, Splat v) {
    std::uint64_t mask = 0;
    for (int i = 0; i < 8; ++i) mask |= Mask8(p + 8 * i, v) << (8 * i);
    return mask;
  }
  static std::uint64_t Mask(const char* a, Splat va, const char* b, Splat vb) { return Mask(a, va) & Mask(b, vb); }
  static bool SameWord(const char* text, const char* word, std::uint64_t m, std::uint64_t) {
    return std::memcmp(text, word, m) == 0;
  }
};

}  // namespace

void SweepPortable(Sweep& s, const Haystack& h, std::uint64_t until) {
  SweepWith<Portable>(s, h, until);
}

}  // namespace murlind::search
