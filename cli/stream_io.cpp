// SPDX-License-Identifier: GPL-3.0-or-later
// Descriptor reads and writes that retry and report errno.
#include "cli/stream_io.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "core/platform/system_calls.h"

namespace murlind::cli {
namespace {

[[noreturn]] void ThrowSystem(int errnum) { throw std::system_error(errnum, std::generic_category()); }

// Appends up to `room` bytes; returns how many, 0 at the end.
std::size_t ReadSome(int fd, std::string& out, std::size_t room) {
  const std::size_t used = out.size();
  out.resize(used + room);
  for (;;) {
    const ssize_t n = os::read(fd, out.data() + used, room);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.resize(used);
      ThrowSystem(errno);
    }
    out.resize(used + static_cast<std::size_t>(n));
    return static_cast<std::size_t>(n);
  }
}

}  // namespace

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = os::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowSystem(errno);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool LineReader::Next(std::string& line) {
  for (;;) {
    const std::size_t lf = buffer_.find('\n', std::max(pos_, scanned_));
    if (lf != std::string::npos) {
      line.assign(buffer_, pos_, lf - pos_);
      pos_ = scanned_ = lf + 1;
      return true;
    }
    scanned_ = buffer_.size();
    if (ended_) {
      if (pos_ >= buffer_.size()) return false;
      line.assign(buffer_, pos_);
      pos_ = buffer_.size();
      return true;
    }
    buffer_.erase(0, pos_);
    scanned_ -= pos_;
    pos_ = 0;
    // Read what is there, not a full block: a script waits for each answer.
    if (ReadSome(fd_, buffer_, 65536) == 0) ended_ = true;
  }
}

}  // namespace murlind::cli
