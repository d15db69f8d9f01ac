// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A fresh folder per test, removed afterwards, and small file helpers.

#if defined(_WIN32)
#include <random>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace murlind::testing {

class TempFolder {
 public:
  // `base` is where the folder is made; /dev/shm keeps fsync-heavy tests fast.
#if defined(_WIN32)
  // Windows has no /dev/shm: every folder is made in the user's temporary folder.
  explicit TempFolder(const char* = nullptr) {
    const std::filesystem::path parent = std::filesystem::temp_directory_path();
    std::random_device seed;
    for (;;) {
      path_ = parent / ("murlind-test-" + std::to_string(seed()));
      if (std::filesystem::create_directory(path_)) break;
    }
  }
#else
  explicit TempFolder(const char* base = nullptr) {
    std::string pattern = std::string(base ? base : TempBase()) + "/murlind-test-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
    // Open for everyone, so that a dropped-privilege child can work inside.
    ::chmod(path_.c_str(), 0777);
  }
#endif
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }
#if defined(_WIN32)
  // The program takes UTF-8 paths on Windows too.
  std::string File(std::string_view name) const {
    const std::u8string utf8 = (path_ / name).u8string();
    return {utf8.begin(), utf8.end()};
  }
#else
  std::string File(std::string_view name) const { return (path_ / name).string(); }
#endif

 private:
  static const char* TempBase() {
    const char* dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
  }
  std::filesystem::path path_;
};

inline void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace murlind::testing
