// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One phrase file per fuzzing process on /dev/shm, where writing and syncing
// cost next to nothing; removed when the process ends.

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace murlind::fuzz {

class ScratchFile {
 public:
  ScratchFile() {
    std::string dir = "/dev/shm/murlind-fuzz-XXXXXX";
    if (!::mkdtemp(dir.data())) {
      dir = "/tmp/murlind-fuzz-XXXXXX";
      if (!::mkdtemp(dir.data())) std::abort();
    }
    dir_ = dir;
    path_ = dir_ + "/fraz.fra";
  }
  ~ScratchFile() {
    ::unlink(path_.c_str());
    ::rmdir(dir_.c_str());
  }

  const std::string& path() const { return path_; }

  void Write(std::string_view bytes) const {
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) std::abort();
  }
  std::string Read() const {
    std::string bytes;
    std::FILE* f = std::fopen(path_.c_str(), "rb");
    if (!f) std::abort();
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
    std::fclose(f);
    return bytes;
  }

 private:
  std::string dir_;
  std::string path_;
};

}  // namespace murlind::fuzz
