// SPDX-License-Identifier: GPL-3.0-or-later
// Blocks for GrowingArray: anonymous mappings grown by mremap on Linux, realloc elsewhere.
#include "core/growing_array.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace murlind::growing_block {

#if defined(__linux__)

namespace {
std::size_t RoundToPages(std::size_t bytes) {
  static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // No object may be larger than a pointer difference can span; asking the
  // kernel for more only tests its arithmetic (and breaks valgrind's).
  if (bytes > static_cast<std::size_t>(PTRDIFF_MAX) - page) throw std::bad_alloc();
  return (bytes + page - 1) / page * page;
}
}  // namespace

void* Grow(void* block, std::size_t oldBytes, std::size_t& bytes) {
  const std::size_t size = RoundToPages(bytes);
  void* grown = block ? ::mremap(block, oldBytes, size, MREMAP_MAYMOVE)
                      : ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (grown == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  // The search reaches phrases, offsets and signatures at random: in small
  // pages nearly every such reach would also miss the address cache.
  // A hint only; a kernel that refuses it changes nothing.
  constexpr std::size_t kHuge = std::size_t{2} << 20;
  if (size >= 2 * kHuge) ::madvise(grown, size, MADV_HUGEPAGE);
#endif
  bytes = size;
  return grown;
}

void Free(void* block, std::size_t bytes) noexcept {
  if (block) ::munmap(block, bytes);
}

#else

void* Grow(void* block, std::size_t, std::size_t& bytes) {
  void* grown = std::realloc(block, bytes);
  if (!grown) throw std::bad_alloc();
  return grown;
}

void Free(void* block, std::size_t) noexcept { std::free(block); }

#endif

}  // namespace murlind::growing_block
