// SPDX-License-Identifier: GPL-3.0-or-later
// A limit on the address space of the calling process, for making memory run out for real.
#pragma once

// Meant for a forked child: the limit cannot be raised again without root.

#include <sys/resource.h>

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <string>

namespace murlind::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// The address space this process uses now, in bytes (VmSize).
inline std::size_t AddressSpaceInUse() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, 7, "VmSize:") == 0) return std::strtoull(line.c_str() + 7, nullptr, 10) * 1024;
  }
  return 0;
}

// Lets this process map at most `more` bytes beyond what it uses now. False
// when no limit was set: under AddressSanitizer, whose shadow memory takes
// terabytes of address space, any limit would stop the sanitizer itself.
inline bool LimitAddressSpace(std::size_t more) {
  if (kAddressSanitizer) return false;
  const std::size_t used = AddressSpaceInUse();
  if (used == 0) return false;
  const rlimit limit{used + more, used + more};
  return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

}  // namespace murlind::testing
