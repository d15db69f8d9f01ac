// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "core/word_search_kernel.h"

namespace murlind::search {

#if defined(__x86_64__) || defined(__i386__)
inline constexpr bool kHasX86Kernels = true;
void SweepSse2(Sweep& s, const Haystack& h, std::uint64_t until);
void SweepAvx2(Sweep& s, const Haystack& h, std::uint64_t until);  // only where HasAvx2()
// Sweeps a group's positions in [g.pos, until); only where HasAvx2().
void SweepGroupAvx2(Group& g, const Haystack& h, std::uint64_t until);
bool HasAvx2() noexcept;
#else
inline constexpr bool kHasX86Kernels = false;
#endif

// The sweep without any instruction set's help, for every processor.
void SweepPortable(Sweep& s, const Haystack& h, std::uint64_t until);

}  // namespace murlind::search
