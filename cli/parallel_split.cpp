// SPDX-License-Identifier: GPL-3.0-or-later
// A text read a chunk at a time, part by part on several threads, each
// part's phrases made at its own place in the batch's bytes.
#include "cli/parallel_split.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/parallel_load.h"
#include "core/platform/system_calls.h"

namespace murlind::cli {
namespace {

// Below this many bytes one thread reads as fast as several.
constexpr std::uint64_t kWorthThreads = std::uint64_t{8} << 20;
// What a part reads at once; a longer line makes it grow.
constexpr std::size_t kChunk = std::size_t{1} << 20;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::uint64_t kToTheEnd = ~std::uint64_t{0};
constexpr std::uint64_t kPieceLines = 1'000'000;

[[noreturn]] void ThrowSystem(int errnum) { throw std::system_error(errnum, std::generic_category()); }

// The most bytes the phrases of `bytes` bytes of text take with their CR LF:
// a line of n bytes and its LF give at most n + 2, a last line without LF n + 2.
std::uint64_t RoomFor(std::uint64_t bytes) { return bytes + bytes / 2 + 2; }

// Where a part's bytes come from: the stream as it is, or [at, to) by pread.
struct Source {
  int fd;
  bool positioned;
  std::uint64_t at = 0, to = kToTheEnd;

  // Up to `room` more bytes into `into`; 0 at the end.
  std::size_t Read(char* into, std::size_t room) {
    if (positioned) room = static_cast<std::size_t>(std::min<std::uint64_t>(room, to - at));
    if (room == 0) return 0;
    for (;;) {
      const ssize_t n = positioned ? os::pread(fd, into, room, static_cast<std::int64_t>(at)) : os::read(fd, into, room);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ThrowSystem(errno);
      at += static_cast<std::uint64_t>(n);
      return static_cast<std::size_t>(n);
    }
  }
};

// One part of the text and what became of it; its lines counted from its first.
struct Part {
  std::uint64_t from = 0, to = kToTheEnd;  // its bytes in the text: whole lines
  std::size_t outBegin = 0, out = 0;       // its phrases in the batch's bytes
  std::size_t outLimit = 0;                // where its room ends, unless it may grow
  std::uint64_t lineFeeds = 0, phrases = 0;
  // Its phrases cut into pieces of up to kPieceLines, so that a batch read
  // as one stream is still indexed on several threads.
  std::vector<LineBatch::Piece> pieces;
  std::optional<BadLine> nul, bad;
  std::exception_ptr failure;
};

// Makes the lines of one part into phrases, in order, at the part's place.
class PartReader {
 public:
  PartReader(Part& part, const TextReading& reading, LineBatch& batch, bool textStart, bool grows)
      : part_(part), reading_(reading), batch_(batch), textStart_(textStart), grows_(grows) {}

  void Run(Source source, const std::function<void(std::uint64_t bytes)>& progress);

 private:
  // Whether to read on: after a bad line, only to find a NUL byte later on.
  bool Wanted() const { return !part_.nul && (!part_.bad || !reading_.nulIsText); }
  void Lines(const char* text, std::size_t size);
  void Line(const char* line, std::size_t size);

  Part& part_;
  const TextReading& reading_;
  LineBatch& batch_;
  bool textStart_;
  bool grows_;
  std::string reason_;
};

void PartReader::Run(Source source, const std::function<void(std::uint64_t bytes)>& progress) {
  std::vector<char> in(kChunk);
  std::size_t have = 0;  // the start of a line not ended yet
  std::uint64_t read = 0;
  while (Wanted()) {
    if (have == in.size()) in.resize(in.size() * 2);
    const std::size_t n = source.Read(in.data() + have, in.size() - have);
    if (n == 0) break;
    read += n;
    const char* const text = in.data();
    std::size_t whole = have + n;  // up to the last LF read
    while (whole > have && text[whole - 1] != '\n') --whole;
    have += n;
    if (whole == 0 || text[whole - 1] != '\n') continue;
    Lines(text, whole);
    std::memmove(in.data(), text + whole, have - whole);
    have -= whole;
    if (progress) progress(read);
  }
  if (have > 0 && Wanted()) Lines(in.data(), have);
}

// Whole lines, but for a last one without its LF at the end of the part.
void PartReader::Lines(const char* text, std::size_t size) {
  if (!reading_.nulIsText) {
    if (const auto nul = FindNulByte(text, size)) {
      part_.nul = BadLine{part_.lineFeeds + nul->line, nul->reason};
      return;
    }
  }
  for (std::size_t at = 0; at < size;) {
    const void* lf = std::memchr(text + at, '\n', size - at);
    const std::size_t end = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - text) : size;
    if (!part_.bad) Line(text + at, end - at);
    if (lf) ++part_.lineFeeds;
    at = end + 1;
  }
}

void PartReader::Line(const char* line, std::size_t size) {
  if (std::exchange(textStart_, false) && reading_.encoding == Encoding::kUtf8 &&
      std::string_view(line, size).starts_with(kByteOrderMark)) {
    line += kByteOrderMark.size();
    size -= kByteOrderMark.size();
  }
  if (size > 0 && line[size - 1] == '\r') --size;
  if (part_.out + size + 2 > part_.outLimit) {
    // A part beside others has room for the most its text can give.
    assert(grows_);
    if (!grows_) throw std::length_error("a part's phrases outgrew their room");
    batch_.bytes.Reserve(part_.out + size + 2);
    part_.outLimit = batch_.bytes.capacity();
  }
  char* const out = batch_.bytes.data() + part_.out;
  std::size_t length = 0;
  switch (LineToPhrase(line, size, reading_.encoding, out, length, reason_)) {
    case LineKind::kBad: part_.bad = BadLine{part_.lineFeeds + 1, reason_}; return;
    case LineKind::kEmpty: return;
    case LineKind::kPhrase:
      out[length] = '\r';
      out[length + 1] = '\n';
      part_.out += length + 2;
      ++part_.phrases;
      if (part_.pieces.empty() || part_.pieces.back().lines == kPieceLines)
        part_.pieces.push_back({part_.out - length - 2, part_.out, 0});
      part_.pieces.back().end = part_.out;
      ++part_.pieces.back().lines;
      return;
  }
}

// The first line start at or after `at` (0 < at) of the text open as `fd`,
// `size` bytes long, or `size`.
std::uint64_t LineStartFrom(int fd, std::uint64_t size, std::uint64_t at) {
  char window[4096];
  for (Source source{fd, true, at - 1, size};;) {
    const std::uint64_t from = source.at;
    const std::size_t n = source.Read(window, sizeof window);
    if (n == 0) return size;
    if (const void* lf = std::memchr(window, '\n', n))
      return from + static_cast<std::uint64_t>(static_cast<const char*>(lf) - window) + 1;
  }
}

// The parts of a text of `size` bytes, one per thread, cut at line starts,
// each with room for its phrases from `out` on.
std::vector<Part> Parts(int fd, std::uint64_t size, std::size_t n, std::size_t out) {
  std::vector<Part> parts(n);
  for (std::size_t k = 1; k < n; ++k) parts[k].from = std::max(parts[k - 1].from, LineStartFrom(fd, size, size * k / n));
  for (std::size_t k = 0; k < n; ++k) {
    parts[k].to = k + 1 < n ? parts[k + 1].from : size;
    parts[k].outBegin = parts[k].out = out;
    out += static_cast<std::size_t>(RoomFor(parts[k].to - parts[k].from));
    parts[k].outLimit = out;
  }
  return parts;
}

// The text's first bad line: its first NUL byte, else its first line that cannot be learned.
std::optional<BadLine> FirstBadLine(const std::vector<Part>& parts) {
  for (const bool nul : {true, false}) {
    std::uint64_t before = 0;
    for (const Part& part : parts) {
      const std::optional<BadLine>& bad = nul ? part.nul : part.bad;
      if (bad) return BadLine{before + bad->line, bad->reason};
      before += part.lineFeeds;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<BadLine> ReadPhrases(int fd, bool freshlyOpened, const TextReading& reading, LineBatch& batch,
                                   const ReadProgress& progress) {
  os::Stat st{};
  const bool regular = os::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const std::uint64_t size = regular && st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  const std::size_t n = freshlyOpened && size >= kWorthThreads ? std::max(reading.threads, 1u) : 1;
  const std::size_t base = batch.bytes.size();

  std::vector<Part> parts;
  if (n > 1) {
    parts = Parts(fd, size, n, base);
  } else {
    parts.resize(1);
    parts[0].outBegin = parts[0].out = parts[0].outLimit = base;
  }
  // Every part's room at once, so that no part moves the bytes under another;
  // pages are only taken as a part fills them.
  batch.bytes.Reserve(n > 1 ? parts.back().outLimit : base + static_cast<std::size_t>(RoomFor(size)));
  if (n == 1) parts[0].outLimit = batch.bytes.capacity();

  parallel_load::OnThreads(n, [&](std::size_t k) {
    Part& part = parts[k];
    try {
      // The bar follows the first part, which is as long as any.
      auto partProgress = [&](std::uint64_t bytes) { progress(std::min(bytes * n, std::max(size, bytes)), part.phrases * n); };
      PartReader reader(part, reading, batch, k == 0, n == 1);
      reader.Run(n > 1 ? Source{fd, true, part.from, part.to} : Source{fd, false},
                 k == 0 && progress ? std::function<void(std::uint64_t)>(partProgress) : nullptr);
    } catch (...) {
      part.failure = std::current_exception();
    }
  });
  for (const Part& part : parts)
    if (part.failure) std::rethrow_exception(part.failure);
  if (const auto bad = FirstBadLine(parts)) {
    batch.bytes.Shrink(base);
    return bad;
  }
  if (n > 1) {
    // A file grown since its size was taken is read again whole, as a stream.
    char probe;
    if (os::pread(fd, &probe, 1, static_cast<std::int64_t>(size)) != 0) {
      batch.bytes.Shrink(base);
      return ReadPhrases(fd, false, reading, batch, progress);  // its offset is still 0
    }
  }
  for (const Part& part : parts) {
    batch.pieces.insert(batch.pieces.end(), part.pieces.begin(), part.pieces.end());
    batch.lines += part.phrases;
  }
  batch.bytes.Extend(parts.back().out - batch.bytes.size());
  return std::nullopt;
}

}  // namespace murlind::cli
