// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading and writing whole texts and lines on plain descriptors; failures
// are std::system_error with the errno.

#include <string>
#include <string_view>

namespace murlind::cli {

// The rest of what `fd` gives, up to its end.
std::string ReadToEnd(int fd);

// Writes all of `bytes`.
void WriteAll(int fd, std::string_view bytes);

// The lines of a stream, each without its LF; a last line without one counts.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}
  // The next line into `line`; false at the end.
  bool Next(std::string& line);

 private:
  int fd_;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool ended_ = false;
};

}  // namespace murlind::cli
