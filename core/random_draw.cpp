// SPDX-License-Identifier: GPL-3.0-or-later
// The clock and the draw behind the random fallback.
#include "core/random_draw.h"

#include <chrono>

namespace murlind {

std::uint32_t MillisOfDayUtc() {
  using namespace std::chrono;
  // Unix time has no leap seconds, so every UTC day is exactly this long.
  const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  return static_cast<std::uint32_t>(((ms % 86'400'000) + 86'400'000) % 86'400'000);
}

std::uint64_t DrawSteps(std::uint32_t seed, std::int64_t count) noexcept {
  const std::uint32_t s = seed * 134775813u + 1u;
  // (s * count) >> 32 without a 128-bit product: split count into halves.
  const auto c = static_cast<std::uint64_t>(count);
  return s * (c >> 32) + ((s * (c & 0xFFFFFFFFu)) >> 32);
}

}  // namespace murlind
