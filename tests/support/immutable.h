// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Makes a file or folder immutable (chattr +i) for as long as the object
// lives, so that even root cannot write it.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

namespace murlind::testing {

class Immutable {
 public:
  explicit Immutable(std::string path) : path_(std::move(path)) { on_ = Set(true); }
  Immutable(const Immutable&) = delete;
  Immutable& operator=(const Immutable&) = delete;
  ~Immutable() {
    if (on_) Set(false);
  }
  // False when this file system or this machine refuses the flag.
  bool on() const { return on_; }

 private:
  bool Set(bool on) {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
      flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
      ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
  }

  std::string path_;
  bool on_ = false;
};

}  // namespace murlind::testing
