// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace murlind::bench {

// Bytes held on the heap by this program right now, and the most it has
// held since the last ResetHeapPeak(); counted by the program's own
// operator new and delete.
std::size_t HeapInUse() noexcept;
std::size_t HeapPeak() noexcept;
void ResetHeapPeak() noexcept;

}  // namespace murlind::bench
