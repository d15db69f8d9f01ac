// SPDX-License-Identifier: GPL-3.0-or-later
// The clock-seeded draw of the random fallback.
#pragma once

#include <cstdint>

namespace murlind {

// The current time of day in UTC, in milliseconds: the seed of every draw.
std::uint32_t MillisOfDayUtc();

// The step count n in 0 ... count - 1 drawn from a fresh seed: the seed is
// advanced once, s = t * 134775813 + 1 (mod 2^32), and n = (s * count) / 2^32.
std::uint64_t DrawSteps(std::uint32_t seed, std::int64_t count) noexcept;

}  // namespace murlind
