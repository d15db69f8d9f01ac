// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a big phrase file and splitting it into lines on several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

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

// Reads the `size` bytes at offset 0 of the file open as `fd` into `into`
// on `threads` threads (at least 1), each its own share, so that each page
// is first touched on the thread that fills it. False when a read fails or
// the file is shorter. The file's offset is not moved.
bool ReadBytes(int fd, char* into, std::uint64_t size, unsigned threads);

// Runs work(k) for every k in [0, n): on threads of their own, or here when
// no more threads can be had. `work` must not throw.
template <class Work>
void OnThreads(std::size_t n, Work work) {
  std::vector<std::thread> threads;
  std::size_t k = 1;
  try {
    for (; k < n; ++k) threads.emplace_back(work, k);
  } catch (const std::system_error&) {
  }
  work(0);
  for (; k < n; ++k) work(k);
  for (std::thread& t : threads) t.join();
}

}  // namespace murlind::parallel_load
