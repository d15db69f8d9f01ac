// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/heap_meter.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <atomic>
#include <cstdlib>
#include <new>

namespace murlind::bench {
namespace {

// Both start as constants, before any constructor of a global runs, so allocations made that early
// are counted too.
std::atomic<std::size_t> inUse{0};
std::atomic<std::size_t> peak{0};

// Counts what malloc really set aside, not what was asked for. A size of 0 becomes 1 so that the
// pointer is not null, and aligned sizes are rounded up to a multiple of the alignment: 100 at 64
// becomes 128.
void* Take(std::size_t size, std::size_t align) {
  void* p = align <= alignof(std::max_align_t) ? std::malloc(size ? size : 1)
                                               : std::aligned_alloc(align, (size + align - 1) / align * align);
  if (!p) throw std::bad_alloc();
  // fetch_add returns the value before the addition, hence the second term.
  const std::size_t now = inUse.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
  std::size_t seen = peak.load(std::memory_order_relaxed);
  // A failed exchange reloads `seen`, so the loop ends once the peak is ours or another thread has
  // set one at least as high.
  while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
  }
  return p;
}

void Give(void* p) noexcept {
  if (!p) return;
  // The size must be read before the block is freed; it matches what Take added.
  inUse.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
  std::free(p);
}

}  // namespace

std::size_t HeapInUse() noexcept { return inUse.load(std::memory_order_relaxed); }
std::size_t HeapPeak() noexcept { return peak.load(std::memory_order_relaxed); }
// The new peak starts from what is held now, not from zero.
void ResetHeapPeak() noexcept { peak.store(inUse.load(std::memory_order_relaxed), std::memory_order_relaxed); }

// The second number of statm is the resident size in pages; 0 comes back if it can't be read.
std::size_t ResidentBytes() noexcept {
  unsigned long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%lu %lu", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// VmHWM is given in kB, so 2048 there returns 2097152.
std::size_t ResidentPeak() noexcept {
  std::size_t kb = 0;
  if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::strtoul(line + 6, nullptr, 10);
    std::fclose(f);
  }
  return kb * 1024;
}

// If the file can't be opened, the old peak stands.
void ResetResidentPeak() noexcept {
  // Writing 5 to clear_refs sets the peak back to what is resident now.
  if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

}  // namespace murlind::bench

using murlind::bench::Give;
using murlind::bench::Take;

// These replace the global operators for the whole program; an alignment of 0 leads Take to plain
// malloc.
void* operator new(std::size_t n) { return Take(n, 0); }
void* operator new[](std::size_t n) { return Take(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) { return Take(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return Take(n, static_cast<std::size_t>(a)); }
// Take reports failure by throwing, which this form must turn into null.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return Take(n, 0);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return Take(n, 0);
  } catch (...) {
    return nullptr;
  }
}
// Every form can share Give, since free takes blocks from both malloc and aligned_alloc and needs
// neither size nor alignment.
void operator delete(void* p) noexcept { Give(p); }
void operator delete[](void* p) noexcept { Give(p); }
void operator delete(void* p, std::size_t) noexcept { Give(p); }
void operator delete[](void* p, std::size_t) noexcept { Give(p); }
void operator delete(void* p, std::align_val_t) noexcept { Give(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Give(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Give(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Give(p); }
