// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A small ext4 file system in an image file, loop-mounted inside a test's
// folder, whose disk can be copied at any moment as a power cut would leave
// it: what the journal and the blocks hold then, and nothing of the page
// cache. Needs root, mkfs.ext4 and loop devices; without them the test is
// skipped.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace murlind::testing {

class Ext4Image {
 public:
  // Makes a new file system in `image` and mounts it at `where`.
  Ext4Image(const std::filesystem::path& image, const std::filesystem::path& where) : image_(image), where_(where) {
    if (::geteuid() != 0) {
      error_ = "not root";
      return;
    }
    if (Run("truncate -s 32M " + Quoted(image_) + " && mkfs.ext4 -q -F " + Quoted(image_)) != 0) {
      error_ = "mkfs.ext4 failed or is missing";
      return;
    }
    Mount();
  }
  // Mounts an image made before, such as a copy taken at a power cut; its
  // journal is replayed as at the next boot.
  Ext4Image(const std::filesystem::path& image, const std::filesystem::path& where, bool)
      : image_(image), where_(where) {
    Mount();
  }
  Ext4Image(const Ext4Image&) = delete;
  Ext4Image& operator=(const Ext4Image&) = delete;
  ~Ext4Image() { Unmount(); }

  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }
  std::string File(const std::string& name) const { return (where_ / name).string(); }

  // Copies the disk as it is now, to be mounted later as the disk a power
  // cut would have left.
  bool CopyDiskTo(const std::filesystem::path& copy) const {
    std::error_code failed;
    std::filesystem::copy_file(image_, copy, std::filesystem::copy_options::overwrite_existing, failed);
    return !failed;
  }

  void Unmount() {
    if (mounted_) Run("umount " + Quoted(where_));
    mounted_ = false;
  }

 private:
  static int Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }
  static std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }
  void Mount() {
    std::filesystem::create_directories(where_);
    mounted_ = Run("mount -o loop " + Quoted(image_) + " " + Quoted(where_)) == 0;
    if (!mounted_ && error_.empty()) error_ = "cannot loop-mount an ext4 image here";
  }

  std::filesystem::path image_, where_;
  bool mounted_ = false;
  std::string error_;
};

}  // namespace murlind::testing
