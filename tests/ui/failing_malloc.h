// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A malloc that fails on request, for the program that includes this header
// (it replaces the C library's malloc, calloc and realloc for the whole
// process, Qt's and operator new's allocations included). Include it in one
// source file of a test program only. A sanitizer brings its own malloc,
// so there nothing is replaced and `kAllocationsCanFail` is false.

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);
extern "C" void* __libc_realloc(void* block, std::size_t size);

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MURLIND_FAILING_MALLOC 0
#else
#define MURLIND_FAILING_MALLOC 1
#endif

namespace murlind::testing {

inline constexpr bool kAllocationsCanFail = MURLIND_FAILING_MALLOC;

namespace failing_malloc {

inline std::atomic<long> allocationsLeft{0};  // 0: never fail
inline std::atomic<std::size_t> smallestFailing{0};
inline std::atomic<bool> failed{false};
inline std::atomic<pthread_t> failingThread{};

inline bool FailThisOne(std::size_t size) {
  if (allocationsLeft.load(std::memory_order_relaxed) == 0 || size < smallestFailing ||
      !pthread_equal(pthread_self(), failingThread.load()))
    return false;
  if (allocationsLeft.fetch_sub(1) != 1) return false;
  failed = true;
  errno = ENOMEM;
  return true;
}

}  // namespace failing_malloc

// From now on, the `nth` allocation of at least `smallest` bytes made by
// this thread fails (1: the next). Qt does not survive every small
// allocation failing, but a lack of memory is met first by the big ones.
inline void FailAllocation(long nth, std::size_t smallest) {
  failing_malloc::failed = false;
  failing_malloc::smallestFailing = smallest;
  failing_malloc::failingThread = pthread_self();
  failing_malloc::allocationsLeft = nth;
}

// Stops failing; true when an allocation was made to fail.
inline bool StopFailingAllocations() {
  failing_malloc::allocationsLeft = 0;
  return failing_malloc::failed.exchange(false);
}

}  // namespace murlind::testing

#if MURLIND_FAILING_MALLOC
extern "C" void* malloc(std::size_t size) {
  return murlind::testing::failing_malloc::FailThisOne(size) ? nullptr : __libc_malloc(size);
}
extern "C" void* calloc(std::size_t count, std::size_t size) {
  return murlind::testing::failing_malloc::FailThisOne(count * size) ? nullptr : __libc_calloc(count, size);
}
extern "C" void* realloc(void* block, std::size_t size) {
  return murlind::testing::failing_malloc::FailThisOne(size) ? nullptr : __libc_realloc(block, size);
}
#endif
