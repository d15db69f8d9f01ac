// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a big phrase file and splitting it into lines on several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/growing_array.h"

namespace murlind::parallel_load {

// Below this many bytes one thread reads as fast as several.
inline constexpr std::uint64_t kWorthThreads = std::uint64_t{8} << 20;
// The threads a load reads with: one per core, up to eight.
unsigned LoadThreads();

// Reads the `size` bytes of the file open as `fd` (from offset 0) on
// `threads` threads (one part of the file each; at least 1) and packs
// them into lines as PackLines does for a whole file (BytesEnd::kEndOfFile):
// the line texts appended to `bytes`, the start of each to `starts`. Each
// thread reads its own part with pread, so that the pages of both arrays are
// first touched, and zeroed by the kernel, on the thread that fills them;
// both arrays are sized once, from the counts of a first pass.
//
// Returns false, with the sizes of `bytes` and `starts` as they were, when it
// leaves the file to the one-thread read: a Ctrl-Z in it, a read that fails
// or comes short, or a file that changed between the passes.
// The file's offset is not moved.
bool ReadLines(int fd, std::uint64_t size, GrowingArray<char>& bytes, GrowingArray<std::uint64_t>& starts,
               unsigned threads);

}  // namespace murlind::parallel_load
