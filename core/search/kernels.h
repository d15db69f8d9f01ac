// SPDX-License-Identifier: GPL-3.0-or-later
// The sweeps' entry points for each instruction set, and the one choice
// among them.
#pragma once

#include <cstdint>

#include "core/search/options.h"
#include "core/search/sweep.h"

namespace murlind::search {

// One instruction set's sweeps.
struct SweepKernel {
  void (*sweep)(Sweep& s, const Haystack& h, std::uint64_t until);
  // Sweeps a group's positions in [g.pos, until); none where the set cannot.
  void (*sweepGroup)(Group& g, const Haystack& h, std::uint64_t until);
};

// The kernel's sweeps; the portable ones where it does not run here.
SweepKernel SweepKernelOf(Kernel kernel);

// The sweep without any instruction set's help, for every processor
// (kernel_portable.cpp).
void SweepPortable(Sweep& s, const Haystack& h, std::uint64_t until);

#if defined(__x86_64__) || defined(__i386__)
// kernel_x86.cpp, each taken only where the processor has its set.
bool HasSse2() noexcept;
bool HasAvx2() noexcept;
void SweepSse2(Sweep& s, const Haystack& h, std::uint64_t until);
void SweepAvx2(Sweep& s, const Haystack& h, std::uint64_t until);
void SweepGroupAvx2(Group& g, const Haystack& h, std::uint64_t until);
#endif

}  // namespace murlind::search
