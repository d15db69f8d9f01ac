// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Ways to make the phrase file fail for real: a full disk, a second running
// copy that holds the lock. (An immutable file: tests/support/immutable.h.)

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "tests/support/child_process.h"

namespace murlind::testing {

// Writes page after page into `filler` until the file system has no room
// left; false when it stopped for another reason.
inline bool FillDisk(const std::string& filler) {
  const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const std::string page(4096, 'f');
  for (;;) {
    const ssize_t n = ::write(fd, page.data(), page.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const bool full = n < 0 && errno == ENOSPC;
      ::close(fd);
      return full;
    }
  }
}

// Another running copy: a child process that takes the phrase file's lock
// (LOCK_EX while it writes, LOCK_SH while it reads) and keeps it until told
// to let go, killed, or its parent is gone.
class LockHolder {
 public:
  LockHolder(const std::string& path, int how)
      : child_([this, path, how]() -> int {
          taken_.CloseRead();
          release_.CloseWrite();
          const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
          if (fd < 0 || ::flock(fd, how | LOCK_NB) != 0) return 1;
          taken_.Send();
          release_.Receive();
          return 0;
        }) {}

  bool WaitUntilTaken() { return taken_.Receive(); }
  bool Release() { return release_.Send() && child_.Wait().Ok(); }
  void Die() {
    ::kill(child_.pid(), SIGKILL);
    child_.Wait();
  }

 private:
  Pipe taken_;
  Pipe release_;
  Child child_;  // last: the pipes exist before the child starts
};

}  // namespace murlind::testing
