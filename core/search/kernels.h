// SPDX-License-Identifier: GPL-3.0-or-later
// The sweeps' entry points for each instruction set.
#pragma once

#include <cstdint>

#include "core/search/sweep.h"

namespace murlind::search {

#if defined(__x86_64__) || defined(__i386__)
bool HasSse2() noexcept;
bool HasAvx2() noexcept;
void SweepSse2(Sweep& s, const Haystack& h, std::uint64_t until);  // only where HasSse2()
void SweepAvx2(Sweep& s, const Haystack& h, std::uint64_t until);  // only where HasAvx2()
// Sweeps a group's positions in [g.pos, until); only where HasAvx2().
void SweepGroupAvx2(Group& g, const Haystack& h, std::uint64_t until);
#endif

// The sweep without any instruction set's help, for every processor.
void SweepPortable(Sweep& s, const Haystack& h, std::uint64_t until);

}  // namespace murlind::search
