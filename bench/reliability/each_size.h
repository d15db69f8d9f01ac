// SPDX-License-Identifier: GPL-3.0-or-later
// Runs one measurement per input size, each in a child process of its own.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace murlind::bench {

// The sizes in megabytes named on the command line, or `defaults`.
inline std::vector<std::size_t> SizesFromArguments(int argc, char** argv, std::vector<std::size_t> defaults) {
  std::vector<std::size_t> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::strtoul(argv[i], nullptr, 10));
  return sizes.empty() ? defaults : sizes;
}

// Calls `one(folder, megabytes, first)` for each size in a child of its own,
// so that each peak resident size is that size's alone, all in one fresh
// folder under /dev/shm named after `name`, which is removed afterwards.
// Returns 1 when any child failed.
template <class One>
int RunEachSizeInAChild(const char* name, const std::vector<std::size_t>& sizes, One one) {
  std::string folder = std::string("/dev/shm/murlind-") + name + "-XXXXXX";
  if (!::mkdtemp(folder.data())) return 1;
  int status = 0;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(one(folder, sizes[i], i == 0));
    int childStatus = 0;
    ::waitpid(child, &childStatus, 0);
    if (!WIFEXITED(childStatus) || WEXITSTATUS(childStatus) != 0) {
      std::fprintf(stderr, "%zu MB: failed\n", sizes[i]);
      status = 1;
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return status;
}

}  // namespace murlind::bench
