// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs a piece of a test as a user without root's powers, so that "access
// denied" is seen also when the suite runs as root.

#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

#include <functional>

namespace murlind::testing {

inline constexpr uid_t kNobody = 65534;

// Runs `body` in a child process that has given up root (when the test runs
// as root) or in this process otherwise; returns the body's result, or -1
// when the child could not drop its rights or died.
inline int RunUnprivileged(const std::function<int()>& body) {
  if (::geteuid() != 0) return body();
  pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
        ::setresuid(kNobody, kNobody, kNobody) != 0)
      ::_exit(255);
    ::_exit(body() & 0x7F);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
  return WEXITSTATUS(status);
}

}  // namespace murlind::testing
