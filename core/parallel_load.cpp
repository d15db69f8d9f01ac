// SPDX-License-Identifier: GPL-3.0-or-later
// A big phrase file read and split into lines by several threads: a counting pass, then each part read into place.
#include "core/parallel_load.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/file_calls.h"
#include "core/phrase_file.h"
#include "core/platform/system_calls.h"

namespace murlind::parallel_load {
namespace {

// The file is cut into one part per thread. A part holds the whole lines
// that start in it: it begins after the first CR at or after one byte
// before its cut (and the LF that belongs to that CR) and ends where the
// next part begins, so each line belongs to exactly one part.
struct Part {
  std::uint64_t cut = 0;           // where the file is cut for it, before its lines are seen
  std::uint64_t start = 0, end = 0;  // its lines' raw bytes in the file, line ends included
  std::uint64_t lines = 0;         // lines that start in it
  std::uint64_t lineEnds = 0;      // bytes of line ends in it: every CR, and an LF right after one
  bool refused = false;            // a Ctrl-Z, or a read that failed: left to the one-thread read
  // Where the second pass puts it: its first byte's offset in the bytes,
  // and its first line's index in the starts.
  std::uint64_t to = 0, firstLine = 0;
  std::uint64_t packed() const { return end - start - lineEnds; }
};

// The one read this file makes: all `size` bytes at `offset`, or false.
bool ReadExactly(int fd, char* data, std::size_t size, std::uint64_t offset) {
  while (size > 0) {
    const ssize_t n = file_calls::ReadAt(fd, data, size, static_cast<off_t>(offset));
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

// The first pass over one part: finds where its lines begin and end and
// counts them, reading the file piece by piece into a small buffer that
// stays in the core's cache.
class Counter {
 public:
  Counter(Part& part, bool first, std::uint64_t nextCut) : part_(part), seeking_(!first), stopAt_(nextCut - 1) {}

  void Run(int fd, std::uint64_t size) {
    constexpr std::size_t kPiece = std::size_t{256} << 10;
    std::vector<char> piece(kPiece);
    std::uint64_t pos = seeking_ ? part_.cut - 1 : 0;
    part_.start = seeking_ ? size : 0;
    lineStart_ = part_.start;
    while (pos < size && !done_ && !part_.refused) {
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, size - pos));
      if (!ReadExactly(fd, piece.data(), n, pos)) {
        part_.refused = true;
        return;
      }
      // A Ctrl-Z ends the text: rare enough to leave to the one-thread read.
      if (std::memchr(piece.data(), phrase_file::kCtrlZ, n)) part_.refused = true;
      Scan(piece.data(), n, pos);
      pos += n;
    }
    if (done_) return;
    // The file ended first: so does the part, with a last line without a line end.
    if (seeking_) part_.start = lineStart_ = size;
    part_.end = size;
    if (size > lineStart_) ++part_.lines;
  }

 private:
  enum class After { kNothing, kSeekCr, kCountCr, kEndCr };  // what the piece before ended with

  void Scan(const char* p, std::size_t n, std::uint64_t offset) {
    std::size_t i = 0;
    if (after_ != After::kNothing) i = TakeLineFeed(n > 0 && p[0] == '\n', offset);
    while (i < n && !done_) {
      const auto* cr = static_cast<const char*>(std::memchr(p + i, '\r', n - i));
      if (!cr) return;
      const auto at = static_cast<std::size_t>(cr - p);
      const bool ends = offset + at >= stopAt_;
      i = at + 1;
      if (seeking_) {
        seeking_ = false;
        part_.start = lineStart_ = offset + i;
        empty_ = ends;
        after_ = After::kSeekCr;
      } else {
        ++part_.lines;
        ++part_.lineEnds;
        lineStart_ = part_.end = offset + i;
        after_ = ends ? After::kEndCr : After::kCountCr;
      }
      if (i < n) i += TakeLineFeed(p[i] == '\n', offset + i) ? 1 : 0;
    }
  }

  // The byte after a CR, at `offset`, is an LF or not; true when it was
  // taken as part of the line end.
  bool TakeLineFeed(bool lineFeed, std::uint64_t offset) {
    const After after = std::exchange(after_, After::kNothing);
    if (lineFeed) {
      if (after == After::kSeekCr) {
        part_.start = lineStart_ = offset + 1;
      } else {
        ++part_.lineEnds;
        lineStart_ = part_.end = offset + 1;
      }
    }
    if (after == After::kEndCr || (after == After::kSeekCr && empty_)) {
      if (after == After::kSeekCr) part_.end = part_.start;
      done_ = true;
    }
    return lineFeed;
  }

  Part& part_;
  bool seeking_;             // still looking for the part's first line
  const std::uint64_t stopAt_;  // the first CR at or after this ends the part
  std::uint64_t lineStart_ = 0;
  After after_ = After::kNothing;
  bool empty_ = false;  // the CR that begins the part lies in the next one's cut already
  bool done_ = false;
};

// Copies the lines of `src` [from, to) (whole lines, the last maybe without
// a line end) to `dst` + w, dropping line ends, and notes each line's
// start; false when the part holds other bytes than counted (the file
// changed). `dst` may be `src`: every byte moves down or stays.
bool PackInto(char* dst, std::uint64_t& w, const char* src, std::size_t from, std::size_t to, const Part& part,
              std::uint64_t* starts, std::uint64_t& line) {
  while (from < to) {
    const auto* cr = static_cast<const char*>(std::memchr(src + from, '\r', to - from));
    const std::size_t lineEnd = cr ? static_cast<std::size_t>(cr - src) : to;
    const std::size_t len = lineEnd - from;
    if (line == part.firstLine + part.lines || w + len > part.packed()) return false;
    starts[line++] = part.to + w;
    std::memmove(dst + w, src + from, len);
    w += len;
    from = cr ? lineEnd + 1 : to;
    if (cr && from < to && src[from] == '\n') ++from;
  }
  return true;
}

// The second pass over one part: as many raw bytes as it has packed ones go
// straight to its place in the bytes; its whole lines among them are packed
// where they lie, and the rest (from the last CR on, and the bytes past
// them) through a copy.
bool Fill(int fd, const Part& part, char* bytes, std::uint64_t* starts) {
  char* const dst = bytes + part.to;
  const auto head = static_cast<std::size_t>(part.packed());
  if (!ReadExactly(fd, dst, head, part.start)) return false;
  const auto lastCr = std::find(std::make_reverse_iterator(dst + head), std::make_reverse_iterator(dst), '\r');
  const auto whole = static_cast<std::size_t>(lastCr.base() - dst);  // the whole lines' bytes
  std::string rest(dst + whole, head - whole);
  rest.resize(static_cast<std::size_t>(part.end - part.start) - whole);
  if (!ReadExactly(fd, rest.data() + (head - whole), rest.size() - (head - whole), part.start + head)) return false;

  std::uint64_t w = 0, line = part.firstLine;
  if (!PackInto(dst, w, dst, 0, whole, part, starts, line)) return false;
  // An LF right after the last CR of the whole lines belongs to its line end.
  const std::size_t from = whole > 0 && !rest.empty() && rest[0] == '\n' ? 1 : 0;
  if (!PackInto(dst, w, rest.data(), from, rest.size(), part, starts, line)) return false;
  return w == part.packed() && line == part.firstLine + part.lines;
}

}  // namespace

bool ReadBytes(int fd, char* into, std::uint64_t size, unsigned threads) {
  assert(threads >= 1);
  std::atomic<bool> read{true};
  OnThreads(threads, [&](std::size_t k) {
    const std::uint64_t from = size * k / threads, to = size * (k + 1) / threads;
    if (!ReadExactly(fd, into + from, static_cast<std::size_t>(to - from), from)) read = false;
  });
  return read;
}

unsigned LoadThreads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 8u); }

bool ReadLines(int fd, std::uint64_t size, GrowingArray<char>& bytes, GrowingArray<std::uint64_t>& starts,
               unsigned threads) {
  assert(threads >= 1);
  os::GiveFreedHeapBack();  // the threads' pieces and copies are freed in arenas of their own
  // Every part but the first begins at a cut of at least one byte.
  const std::size_t n = static_cast<std::size_t>(std::clamp<std::uint64_t>(threads, 1, std::max<std::uint64_t>(size, 1)));
  std::vector<Part> parts(n);
  for (std::size_t k = 0; k < n; ++k) parts[k].cut = size * k / n;
  OnThreads(n, [&](std::size_t k) {
    try {
      Counter(parts[k], k == 0, k + 1 < n ? parts[k + 1].cut : size + 1).Run(fd, size);
    } catch (const std::bad_alloc&) {
      parts[k].refused = true;
    }
  });

  std::uint64_t packed = 0, lines = 0;
  for (Part& part : parts) {
    if (part.refused) return false;
    part.to = bytes.size() + packed;
    part.firstLine = starts.size() + lines;
    packed += part.packed();
    lines += part.lines;
  }
  for (std::size_t k = 1; k < n; ++k) assert(parts[k].start == parts[k - 1].end);
  // Sized once, with room for the end that the caller adds to the starts.
  bytes.Reserve(bytes.size() + packed);
  starts.Reserve(starts.size() + lines + 1);
  std::atomic<bool> filled{true};
  OnThreads(n, [&](std::size_t k) {
    try {
      if (!Fill(fd, parts[k], bytes.data(), starts.data())) filled = false;
    } catch (const std::bad_alloc&) {
      filled = false;
    }
  });
  // A file that grew meanwhile is read to its end by the one-thread read.
  char after;
  if (!filled || file_calls::ReadAt(fd, &after, 1, static_cast<off_t>(size)) != 0) return false;
  bytes.Extend(static_cast<std::size_t>(packed));
  starts.Extend(static_cast<std::size_t>(lines));
  return true;
}

}  // namespace murlind::parallel_load
