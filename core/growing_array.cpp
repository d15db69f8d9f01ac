// SPDX-License-Identifier: GPL-3.0-or-later
// Blocks for GrowingArray: whole pages from the system, moved by the kernel when they grow where it can.
#include "core/growing_array.h"

#include <cstdint>
#include <new>

#include "core/platform/system_calls.h"

namespace murlind::growing_block {

namespace {
std::size_t RoundToPages(std::size_t bytes) {
  const std::size_t page = os::PageSize();
  // No object may be larger than a pointer difference can span; asking the
  // kernel for more only tests its arithmetic (and breaks valgrind's).
  if (bytes > static_cast<std::size_t>(PTRDIFF_MAX) - page) throw std::bad_alloc();
  return (bytes + page - 1) / page * page;
}
}  // namespace

void* Grow(void* block, std::size_t oldBytes, std::size_t& bytes) {
  const std::size_t size = RoundToPages(bytes);
  void* grown = block ? os::RemapPages(block, oldBytes, size) : os::MapPages(size);
  if (!grown) throw std::bad_alloc();
  // The search reaches phrases, offsets and signatures at random: in small
  // pages nearly every such reach would also miss the address cache.
  // A hint only; a kernel that refuses it changes nothing.
  constexpr std::size_t kHuge = std::size_t{2} << 20;
  if (size >= 2 * kHuge) os::AdviseHugePages(grown, size);
  bytes = size;
  return grown;
}

void Free(void* block, std::size_t bytes) noexcept { os::UnmapPages(block, bytes); }

}  // namespace murlind::growing_block
