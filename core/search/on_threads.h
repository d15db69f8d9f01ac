// SPDX-License-Identifier: GPL-3.0-or-later
// Running the parts of one job on threads of their own, for the index builds.
#pragma once

#include <cstddef>
#include <thread>
#include <vector>

namespace murlind::search {

// Runs f(k) for each k in [0, parts), part 0 on this thread and the others
// on threads of their own; a thread that cannot be had leaves its part to
// this one. Returns once every part is done.
template <class F>
void OnThreads(std::size_t parts, F&& f) {
  std::vector<std::thread> helpers;
  std::size_t k = 1;
  try {
    helpers.reserve(parts > 0 ? parts - 1 : 0);
    for (; k < parts; ++k) helpers.emplace_back(f, k);
  } catch (...) {
  }
  for (std::size_t rest = k; rest < parts; ++rest) f(rest);
  if (parts > 0) f(0);
  for (std::thread& t : helpers) t.join();
}

}  // namespace murlind::search
