// SPDX-License-Identifier: GPL-3.0-or-later
// Counting the set bits of a word without a library call.
#pragma once

#include <cstdint>

namespace murlind::search {

// The SWAR population count (sums of bits in pairs, nibbles, then bytes,
// added by one multiplication). The build targets processors that may lack
// the popcnt instruction, where std::popcount becomes a call into the
// compiler's runtime, several times dearer in the signatures' inner loops.
constexpr int BitCount(std::uint64_t x) {
  x = x - ((x >> 1) & 0x5555'5555'5555'5555ull);
  x = (x & 0x3333'3333'3333'3333ull) + ((x >> 2) & 0x3333'3333'3333'3333ull);
  x = (x + (x >> 4)) & 0x0F0F'0F0F'0F0F'0F0Full;
  return static_cast<int>((x * 0x0101'0101'0101'0101ull) >> 56);
}

static_assert(BitCount(0) == 0 && BitCount(~std::uint64_t{0}) == 64 && BitCount(0x8000'0000'0000'0001ull) == 2);

}  // namespace murlind::search
