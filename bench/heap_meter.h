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

// The process's resident bytes now, and the most since the last
// ResetResidentPeak(): these also see memory mapped outside the heap.
std::size_t ResidentBytes() noexcept;
std::size_t ResidentPeak() noexcept;
void ResetResidentPeak() noexcept;

}  // namespace murlind::bench
