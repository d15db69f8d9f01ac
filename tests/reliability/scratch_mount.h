// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A small tmpfs mounted inside a test's folder, so that a test can fill a disk
// or make a file system read-only for real. Mounting needs root's
// CAP_SYS_ADMIN; without it the test is skipped.

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace murlind::testing {

class ScratchMount {
 public:
  // `options` as for mount -o, e.g. "size=64k".
  ScratchMount(const std::filesystem::path& where, const std::string& options) : where_(where) {
    std::filesystem::create_directories(where_);
    if (::mount("murlind-test", where_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
      mounted_ = true;
    else
      error_ = std::strerror(errno);
  }
  ScratchMount(const ScratchMount&) = delete;
  ScratchMount& operator=(const ScratchMount&) = delete;
  ~ScratchMount() {
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
  }

  bool mounted() const { return mounted_; }
  // Why mounting failed, for the skip message.
  const std::string& error() const { return error_; }
  std::string File(const std::string& name) const { return (where_ / name).string(); }

  bool SetReadOnly(bool readOnly) {
    const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
    return ::mount("murlind-test", where_.c_str(), "tmpfs", flags, nullptr) == 0;
  }

 private:
  std::filesystem::path where_;
  bool mounted_ = false;
  std::string error_;
};

}  // namespace murlind::testing

#define MURLIND_SKIP_UNLESS_MOUNTED(m)                                                     \
  if (!(m).mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (" << (m).error() << "); " \
                                   << "this fault needs root with CAP_SYS_ADMIN"
