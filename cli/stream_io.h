// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing whole texts and lines on plain descriptors; failures
// are std::system_error with the errno.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace murlind::cli {

// Bytes in memory taken straight from the system, in huge pages where it
// may, and never zeroed first: a text to learn can be large.
class ByteBuffer {
 public:
  ByteBuffer() = default;
  ByteBuffer(ByteBuffer&& other) noexcept;
  ByteBuffer& operator=(ByteBuffer&& other) noexcept;
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;
  ~ByteBuffer();

  char* data() { return data_; }
  std::size_t size() const { return size_; }
  std::string_view view() const { return {data_, size_}; }
  // Keeps the first `size` bytes (no more than size()) and gives the whole
  // pages past them back to the system; the bytes may move.
  void Shrink(std::size_t size);

 private:
  friend ByteBuffer ReadToEnd(int fd, bool freshlyOpened);
  void Reserve(std::size_t capacity);

  char* data_ = nullptr;
  std::size_t size_ = 0, capacity_ = 0;
};

// The rest of what `fd` gives, up to its end. `freshlyOpened`: `fd` was
// just opened and is still at offset 0, so a big file may be read by
// several threads at once.
ByteBuffer ReadToEnd(int fd, bool freshlyOpened = false);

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
