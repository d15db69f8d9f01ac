// SPDX-License-Identifier: GPL-3.0-or-later
// Writing whole texts and reading lines on plain descriptors; failures
// are std::system_error with the errno.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace murlind::cli {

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
  std::size_t pos_ = 0;      // where the next line starts
  std::size_t scanned_ = 0;  // no LF before this, from pos_ on: a long line is scanned once
  bool ended_ = false;
};

}  // namespace murlind::cli
