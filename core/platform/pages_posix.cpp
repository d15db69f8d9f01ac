// SPDX-License-Identifier: GPL-3.0-or-later
// Anonymous pages on Linux and other POSIX systems (mmap, mremap where the kernel has it), and the heap's return of them.
#include <sys/mman.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstring>

#include "core/platform/system_calls.h"

namespace murlind::os {

void* MapPages(std::size_t bytes) noexcept {
  void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
}

void* RemapPages(void* block, std::size_t oldBytes, std::size_t bytes) noexcept {
#if defined(__linux__)
  void* moved = ::mremap(block, oldBytes, bytes, MREMAP_MAYMOVE);
  return moved == MAP_FAILED ? nullptr : moved;
#else
  void* grown = MapPages(bytes);
  if (!grown) return nullptr;
  std::memcpy(grown, block, oldBytes < bytes ? oldBytes : bytes);
  UnmapPages(block, oldBytes);
  return grown;
#endif
}

void UnmapPages(void* block, std::size_t bytes) noexcept {
  if (block) ::munmap(block, bytes);
}

void AdviseHugePages([[maybe_unused]] void* block, [[maybe_unused]] std::size_t bytes) noexcept {
#ifdef MADV_HUGEPAGE
  ::madvise(block, bytes, MADV_HUGEPAGE);
#endif
}

void GiveFreedHeapBack() noexcept {
#if defined(__GLIBC__)
  // glibc raises both thresholds to the largest mmapped block freed so far
  // (up to 32 and 64 MB), and malloc_trim() never trims the top of a
  // thread's arena: the index builds' threads left tens of megabytes there.
  // Fixed thresholds keep each arena's free top below a megabyte; lower ones
  // would map and unmap more of an exchange's scratch.
  static const bool set = [] {
    constexpr int kBig = 1 << 20;
    ::mallopt(M_MMAP_THRESHOLD, kBig);
    ::mallopt(M_TRIM_THRESHOLD, kBig);
    return true;
  }();
  (void)set;
#endif
}

std::size_t PageSize() noexcept {
  static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return page;
}

}  // namespace murlind::os
