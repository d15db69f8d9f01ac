// SPDX-License-Identifier: GPL-3.0-or-later
// Descriptor reads and writes that retry and report errno.
#include "cli/stream_io.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <system_error>
#include <utility>

#include "core/parallel_load.h"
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

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
  // `other` takes the old bytes along and gives them back to the system.
  std::swap(data_, other.data_);
  std::swap(size_, other.size_);
  std::swap(capacity_, other.capacity_);
  return *this;
}

ByteBuffer::~ByteBuffer() {
  os::UnmapPages(data_, capacity_);
}

void ByteBuffer::Reserve(std::size_t capacity) {
  const std::size_t page = os::PageSize();
  capacity = (capacity + page - 1) / page * page;
  if (capacity <= capacity_) return;
  void* p = data_ ? os::RemapPages(data_, capacity_, capacity) : os::MapPages(capacity);
  if (!p) throw std::bad_alloc();
  os::AdviseHugePages(p, capacity);
  data_ = static_cast<char*>(p);
  capacity_ = capacity;
}

void ByteBuffer::Shrink(std::size_t size) {
  size_ = std::min(size, size_);
  const std::size_t page = os::PageSize();
  const std::size_t keep = std::max(page, (size_ + page - 1) / page * page);
  if (keep >= capacity_) return;
  // Kept as it is when the system cannot shrink it.
  if (void* p = os::RemapPages(data_, capacity_, keep)) {
    data_ = static_cast<char*>(p);
    capacity_ = keep;
  }
}

ByteBuffer ReadToEnd(int fd, bool freshlyOpened) {
  ByteBuffer buffer;
  os::Stat st{};
  const std::size_t expected =
      os::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  buffer.Reserve(expected + 65536);
  // A big file is read by several threads, so that its pages are zeroed on
  // several cores; when it turns out longer or a read fails, it is read
  // again here from the start (the offset did not move).
  char probe;
  if (freshlyOpened && expected >= parallel_load::kWorthThreads &&
      parallel_load::ReadBytes(fd, buffer.data_, expected, parallel_load::LoadThreads()) &&
      os::pread(fd, &probe, 1, static_cast<std::int64_t>(expected)) == 0) {
    buffer.size_ = expected;
    return buffer;
  }
  for (;;) {
    if (buffer.capacity_ - buffer.size_ < 65536) buffer.Reserve(buffer.capacity_ + buffer.capacity_ / 2);
    const ssize_t n = os::read(fd, buffer.data_ + buffer.size_, buffer.capacity_ - buffer.size_);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowSystem(errno);
    if (n == 0) return buffer;
    buffer.size_ += static_cast<std::size_t>(n);
  }
}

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
