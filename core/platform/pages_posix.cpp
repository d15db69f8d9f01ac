// SPDX-License-Identifier: GPL-3.0-or-later
// Anonymous pages on Linux and other POSIX systems: mmap, mremap where the kernel has it.
#include <sys/mman.h>
#include <unistd.h>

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

std::size_t PageSize() noexcept {
  static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return page;
}

}  // namespace murlind::os
