// SPDX-License-Identifier: GPL-3.0-or-later
// FUZZ_CHECK: a broken promise in a fuzz target.
#pragma once

#include <cstdio>
#include <cstdlib>

// Says which promise broke, then crashes so that libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                               \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (0)
