// SPDX-License-Identifier: GPL-3.0-or-later
// Many lines learned in one pass: a hash join of the lines with the phrase
// file's lines, read a part at a time, then one walk of the lines and one append.
#include "core/batch_learn.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/parallel_load.h"
#include "core/phrase_file.h"
#include "core/platform/system_calls.h"
#include "core/text_copies.h"

namespace murlind {
namespace {

constexpr std::uint64_t kProgressEvery = 16384;
// Texts looked up together, so that their look-ups overlap.
constexpr std::size_t kGroup = 1024;
// What each thread reads of the phrase file at once.
constexpr std::size_t kChunk = std::size_t{1} << 20;

bool Typable(std::string_view line) {
  return !std::memchr(line.data(), '\r', line.size()) && !std::memchr(line.data(), phrase_file::kCtrlZ, line.size());
}

// Calls visit(i, hash) for every text of `texts` in order, having asked for
// the memory each look-up needs a few texts before it comes to it: the
// slot, then what it leads to.
template <class Visit>
void ForEachAhead(std::span<const std::string_view> texts, const TextCopies& table, const char* base, Visit visit) {
  constexpr std::size_t kAhead = 16, kHalf = kAhead / 2;
  std::uint64_t hashes[kAhead];
  const std::size_t n = texts.size();
  for (std::size_t i = 0; i < n + kAhead; ++i) {
    // The hash of i - kAhead is used before text i takes its place.
    if (i >= kAhead && i - kAhead < n) visit(i - kAhead, hashes[(i - kAhead) % kAhead]);
    if (i >= kHalf && i - kHalf < n) table.PrefetchText(hashes[(i - kHalf) % kAhead], base);
    if (i < n) {
      hashes[i % kAhead] = HashText(texts[i]);
      table.Prefetch(hashes[i % kAhead]);
    }
  }
}

// Calls onGroup(lines) with the lines of `pieces` in order, a group at a time.
template <class OnGroup>
void ForEachLineGroup(const LineBatch& batch, std::span<const LineBatch::Piece> pieces, OnGroup onGroup) {
  std::string_view group[kGroup];
  std::size_t n = 0;
  for (const LineBatch::Piece& piece : pieces) {
    const char* p = batch.bytes.data() + piece.begin;
    const char* const end = batch.bytes.data() + piece.end;
    while (p < end) {
      const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)));
      group[n++] = std::string_view(p, static_cast<std::size_t>(cr - p));
      p = cr + 2;  // past its CR LF
      if (n == kGroup) onGroup(std::span<const std::string_view>(group, n)), n = 0;
    }
  }
  if (n > 0) onGroup(std::span<const std::string_view>(group, n));
}

// The distinct lines of a batch and the entry of each line, in order.
struct LineIndex {
  explicit LineIndex(std::uint64_t lines) : table(static_cast<std::size_t>(lines)) {}
  TextCopies table;
  GrowingArray<TextCopies::Entry> entries;
};

// Below this many lines one thread indexes them as fast as several.
constexpr std::uint64_t kLinesWorthThreads = 1'000'000;

// Indexes the lines on a thread per run of pieces, each writing the entries
// of its own lines, so that the pages of both are first touched there.
std::unique_ptr<LineIndex> IndexLines(const LineBatch& batch, const BatchProgress& progress) {
  auto index = std::make_unique<LineIndex>(batch.lines);
  index->entries.Reserve(static_cast<std::size_t>(batch.lines));
  const std::size_t pieces = batch.pieces.size();
  const std::size_t n = batch.lines >= kLinesWorthThreads ? std::min<std::size_t>(parallel_load::LoadThreads(), pieces) : 1;
  std::vector<std::size_t> firstPiece(n + 1), firstLine(n + 1);
  for (std::size_t k = 0; k <= n; ++k) firstPiece[k] = pieces * k / std::max<std::size_t>(n, 1);
  for (std::size_t k = 0; k < n; ++k) {
    firstLine[k + 1] = firstLine[k];
    for (std::size_t p = firstPiece[k]; p < firstPiece[k + 1]; ++p) firstLine[k + 1] += batch.pieces[p].lines;
  }
  const char* const base = batch.bytes.data();
  TextCopies::Entry* const entries = index->entries.data();
  std::exception_ptr failure;  // of the bar, on this thread
  parallel_load::OnThreads(n, [&](std::size_t k) {
    std::size_t at = firstLine[k];
    const std::span<const LineBatch::Piece> own(batch.pieces.data() + firstPiece[k], firstPiece[k + 1] - firstPiece[k]);
    ForEachLineGroup(batch, own, [&](std::span<const std::string_view> lines) {
      ForEachAhead(lines, index->table, base, [&](std::size_t i, std::uint64_t hash) {
        entries[at++] = index->table.Add(lines[i], hash, static_cast<std::uint64_t>(lines[i].data() - base), base);
      });
      // The bar follows the first thread's lines.
      if (k == 0 && progress && !failure && (at / kGroup) % 16 == 0) {
        try {
          progress(std::min<std::uint64_t>(at * n, batch.lines));
        } catch (...) {
          failure = std::current_exception();
        }
      }
    });
  });
  if (failure) std::rethrow_exception(failure);
  index->entries.Extend(static_cast<std::size_t>(batch.lines));
  return index;
}

// The phrase file's lines, fed a part at a time: each is looked up among the
// batch's lines, and a copy counted for the line it equals. A line ends at
// CR, an LF right after the CR belongs to the line end, a Ctrl-Z ends the
// text; the last line needs no line end.
class FileLineCounter {
 public:
  FileLineCounter(TextCopies& table, const char* base, bool shared) : table_(table), base_(base), shared_(shared) {}

  // The next `size` bytes; false once a Ctrl-Z has ended the text, at
  // `ctrlZ` bytes after the first byte fed.
  bool Feed(const char* bytes, std::size_t size);
  // The last line, when it has no line end.
  void Finish() {
    if (!carry_.empty()) Count(std::span<const std::string_view>(&Carried(), 1));
    carry_.clear();
  }

  bool anyLine = false;
  TextCopies::Entry last = TextCopies::kNone;  // the entry of the last line counted
  std::optional<std::uint64_t> ctrlZ;

 private:
  const std::string_view& Carried() {
    carriedView_ = carry_;
    return carriedView_;
  }
  void Count(std::span<const std::string_view> lines) {
    ForEachAhead(lines, table_, base_, [&](std::size_t i, std::uint64_t hash) {
      last = table_.Find(lines[i], hash, base_);
      if (last == TextCopies::kNone) return;
      if (shared_) table_.AddCopyShared(last);
      else table_.AddCopy(last);
    });
    if (!lines.empty()) anyLine = true;
  }

  TextCopies& table_;
  const char* base_;
  bool shared_;
  std::string carry_;  // a line begun in an earlier part
  std::string_view carriedView_;
  bool afterCr_ = false;  // the last byte fed was a CR
  std::uint64_t fed_ = 0;
  std::vector<std::string_view> group_;
};

bool FileLineCounter::Feed(const char* bytes, std::size_t size) {
  if (const void* z = std::memchr(bytes, phrase_file::kCtrlZ, size)) {
    const auto at = static_cast<std::size_t>(static_cast<const char*>(z) - bytes);
    ctrlZ = fed_ + at;
    size = at;
  }
  fed_ += size;
  std::size_t i = 0;
  if (std::exchange(afterCr_, false) && size > 0 && bytes[0] == '\n') i = 1;
  group_.clear();
  while (i < size) {
    const void* found = std::memchr(bytes + i, '\r', size - i);
    if (!found) {
      carry_.append(bytes + i, size - i);
      break;
    }
    const auto cr = static_cast<std::size_t>(static_cast<const char*>(found) - bytes);
    if (!carry_.empty()) {
      carry_.append(bytes + i, cr - i);
      Count(std::span<const std::string_view>(&Carried(), 1));
      carry_.clear();
    } else {
      group_.emplace_back(bytes + i, cr - i);
      if (group_.size() == kGroup) Count(group_), group_.clear();
    }
    i = cr + 1;
    if (i == size) afterCr_ = true;
    else if (bytes[i] == '\n') ++i;
  }
  Count(group_);
  if (ctrlZ) Finish();
  return !ctrlZ;
}

// What counting the phrase file's lines found.
struct FileCount {
  bool anyLine = false;
  TextCopies::Entry last = TextCopies::kNone;
  std::optional<std::uint64_t> ctrlZ;  // from the file's first byte
};

bool ReadAt(int fd, char* into, std::size_t size, std::uint64_t at) {
  while (size > 0) {
    const ssize_t n = os::pread(fd, into, size, static_cast<std::int64_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    into += n;
    size -= static_cast<std::size_t>(n);
    at += static_cast<std::uint64_t>(n);
  }
  return true;
}

// The first line start at or after `at` (0 < at <= size) of the file open
// as `fd`, `size` bytes long; false when a read fails.
bool LineStartFrom(int fd, std::uint64_t size, std::uint64_t at, std::uint64_t& start) {
  char window[4096];
  // A CR LF just before `at` makes `at` a line start itself.
  std::uint64_t from = at >= 2 ? at - 2 : 0;
  while (from < size) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof window, size - from));
    if (!ReadAt(fd, window, n, from)) return false;
    for (std::size_t i = 0; i < n; ++i) {
      if (window[i] != '\r') continue;
      std::uint64_t after = from + i + 1;
      if (after < size) {
        char next;
        if (i + 1 < n) next = window[i + 1];
        else if (!ReadAt(fd, &next, 1, after)) return false;
        if (next == '\n') ++after;
      }
      if (after >= at) {
        start = after;
        return true;
      }
    }
    from += n;
  }
  start = size;
  return true;
}

// Counts the lines of the file's bytes [from, to) into `counter`; false when a read fails.
bool CountPart(int fd, std::uint64_t from, std::uint64_t to, FileLineCounter& counter) {
  std::unique_ptr<char[]> chunk(new char[kChunk]);
  for (std::uint64_t at = from; at < to;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, to - at));
    if (!ReadAt(fd, chunk.get(), n, at)) return false;
    at += n;
    if (!counter.Feed(chunk.get(), n)) break;
  }
  counter.Finish();
  return true;
}

// Counts the lines of the file open as `fd`, `size` bytes long, on up to
// `threads` threads, each reading its own part a chunk at a time. False
// when a read fails or comes short.
bool CountFile(int fd, std::uint64_t size, LineIndex& index, const char* base, unsigned threads, FileCount& count) {
  std::size_t n = size >= parallel_load::kWorthThreads ? std::max(threads, 1u) : 1;
  std::vector<std::uint64_t> starts(n + 1, size);
  starts[0] = 0;
  for (std::size_t k = 1; k < n; ++k) {
    if (!LineStartFrom(fd, size, size * k / n, starts[k])) return false;
    starts[k] = std::max(starts[k], starts[k - 1]);
  }
  struct Part {
    explicit Part(FileLineCounter c) : counter(std::move(c)) {}
    FileLineCounter counter;
    bool read = true;
  };
  std::vector<Part> parts;
  parts.reserve(n);
  for (std::size_t k = 0; k < n; ++k) parts.emplace_back(FileLineCounter(index.table, base, n > 1));
  parallel_load::OnThreads(n, [&](std::size_t k) {
    try {
      parts[k].read = CountPart(fd, starts[k], starts[k + 1], parts[k].counter);
    } catch (const std::bad_alloc&) {
      parts[k].read = false;
    }
  });
  count = FileCount{};
  for (std::size_t k = 0; k < n; ++k) {
    const FileLineCounter& c = parts[k].counter;
    if (!parts[k].read) return false;
    if (c.ctrlZ) {
      // The text ended there: the parts after it counted lines no load reads.
      if (n > 1) {
        index.table.ClearCopies();
        return CountFile(fd, size, index, base, 1, count);
      }
      count.ctrlZ = starts[k] + *c.ctrlZ;
    }
    if (c.anyLine) count.anyLine = true, count.last = c.last;
  }
  return true;
}

// Counts the lines of the file's bytes held in memory.
FileCount CountBytes(std::string_view file, LineIndex& index, const char* base) {
  FileLineCounter counter(index.table, base, false);
  counter.Feed(file.data(), file.size());
  counter.Finish();
  return {counter.anyLine, counter.last,
          counter.ctrlZ ? std::optional<std::uint64_t>(*counter.ctrlZ) : std::nullopt};
}

// The greeting is a line of the memory like any other: FindPhrase compares it too.
TextCopies::Entry CountGreeting(LineIndex& index, const char* base) {
  const std::string_view greeting = kGreeting.view();
  const TextCopies::Entry e = index.table.Find(greeting, HashText(greeting), base);
  if (e != TextCopies::kNone) index.table.AddCopy(e);
  return e;
}

// Which lines typing them would learn, given the copies the memory holds
// and the entry of its newest phrase.
std::vector<bool> Walk(LineIndex& index, TextCopies::Entry head, BatchCounts& counts, const BatchProgress& progress) {
  TextCopies& table = index.table;
  const std::size_t n = index.entries.size();
  std::vector<bool> learned(n);
  counts.learned = counts.known = 0;
  constexpr std::size_t kAhead = 16;
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) table.PrefetchEntry(index.entries[i + kAhead]);
    const TextCopies::Entry e = index.entries[i];
    // The copy at head is never compared, so the newest phrase is learned again.
    if (table.copies(e) - (e == head ? 1u : 0u) > 0) {
      ++counts.known;
    } else {
      table.AddCopy(e);
      head = e;
      learned[i] = true;
      ++counts.learned;
    }
    if (progress && (i + 1) % kProgressEvery == 0) progress(i + 1);
  }
  if (progress) progress(n);
  return learned;
}

// Appends the learned lines of `piece` (its first line the batch's line
// `line`), each followed by CR LF, to `runs` in runs as they lie.
void AddRuns(const LineBatch& batch, const LineBatch::Piece& piece, std::size_t line, const std::vector<bool>& learned,
             phrase_file::LinePieces& runs) {
  const char* p = batch.bytes.data() + piece.begin;
  const char* const end = batch.bytes.data() + piece.end;
  const char* runStart = nullptr;
  const char* runEnd = nullptr;
  while (p < end) {
    const char* next = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p))) + 2;
    if (learned[line++]) {
      if (p != runEnd) {
        if (runStart) runs.emplace_back(runStart, static_cast<std::size_t>(runEnd - runStart));
        runStart = p;
      }
      runEnd = next;
    }
    p = next;
  }
  if (runStart) runs.emplace_back(runStart, static_cast<std::size_t>(runEnd - runStart));
}

// The learned lines of the batch in runs, found on a thread per piece for a big batch.
phrase_file::LinePieces Runs(const LineBatch& batch, const std::vector<bool>& learned) {
  const std::size_t pieces = batch.pieces.size();
  std::vector<std::size_t> firstLine(pieces + 1);
  for (std::size_t p = 0; p < pieces; ++p) firstLine[p + 1] = firstLine[p] + batch.pieces[p].lines;
  std::vector<phrase_file::LinePieces> runs(pieces);
  std::vector<std::exception_ptr> failures(pieces);
  const std::size_t n = batch.lines >= kLinesWorthThreads ? std::min<std::size_t>(parallel_load::LoadThreads(), pieces) : 1;
  parallel_load::OnThreads(n, [&](std::size_t k) {
    for (std::size_t p = pieces * k / n; p < pieces * (k + 1) / n; ++p) {
      try {
        AddRuns(batch, batch.pieces[p], firstLine[p], learned, runs[p]);
      } catch (...) {
        failures[p] = std::current_exception();
      }
    }
  });
  std::size_t total = 0;
  for (std::size_t p = 0; p < pieces; ++p) {
    if (failures[p]) std::rethrow_exception(failures[p]);
    total += runs[p].size();
  }
  phrase_file::LinePieces all;
  all.reserve(total);
  for (const auto& r : runs) all.insert(all.end(), r.begin(), r.end());
  return all;
}

LineBatch BatchOf(std::span<const std::string_view> lines) {
  LineBatch batch;
  std::size_t size = 0;
  for (std::string_view line : lines) size += line.size() + 2;
  batch.bytes.Reserve(size);
  for (std::string_view line : lines) batch.Add(line);
  return batch;
}

// Whether a Ctrl-Z at `at` of a file of `size` bytes hides what is appended behind it.
bool Hides(const std::optional<std::uint64_t>& at, std::uint64_t size) {
  return at && size - *at > phrase_file::kCtrlZWindow;
}

}  // namespace

void LineBatch::Add(std::string_view line) {
  if (!Typable(line)) throw std::invalid_argument("a line holds a CR or a Ctrl-Z");
  if (pieces.empty() || pieces.back().end != bytes.size()) pieces.push_back({bytes.size(), bytes.size(), 0});
  bytes.Append(line.data(), line.size());
  bytes.Append("\r\n", 2);
  pieces.back().end = bytes.size();
  ++pieces.back().lines;
  ++lines;
}

std::string NewPhrases(const GrowingArray<char>& fileBytes, const LineBatch& batch, BatchCounts& counts,
                       const BatchProgress& progress) {
  const std::unique_ptr<LineIndex> index = IndexLines(batch, {});
  const char* const base = batch.bytes.data();
  const TextCopies::Entry greeting = CountGreeting(*index, base);
  const std::string_view file(fileBytes.data() + kGreeting.size, fileBytes.size() - kGreeting.size);
  const FileCount count = CountBytes(file, *index, base);
  counts.hidden = Hides(count.ctrlZ, file.size());
  const std::vector<bool> learned = Walk(*index, count.anyLine ? count.last : greeting, counts, progress);
  std::string record;
  for (std::string_view run : Runs(batch, learned)) record.append(run);
  return record;
}

std::string NewPhrases(const GrowingArray<char>& fileBytes, std::span<const std::string_view> lines,
                       BatchCounts& counts, const BatchProgress& progress) {
  return NewPhrases(fileBytes, BatchOf(lines), counts, progress);
}

BatchCounts LearnBatch(const PhraseFolder& folder, const std::string& name, const LineBatch& batch,
                       const BatchProgress& progress) {
  BatchCounts counts;
  const char* const base = batch.bytes.data();
  // Made before the file is locked, so that others may write meanwhile.
  const std::unique_ptr<LineIndex> index = IndexLines(batch, progress);
  bool counted = false, dirty = false;
  FileCount count;
  // Each pass over the file counts from no copies: the file may have
  // changed since the last, and the walk adds copies of its own.
  auto freshIndex = [&] {
    if (std::exchange(dirty, true)) index->table.ClearCopies();
  };
  auto countWhole = [&](int fd, std::uint64_t size) {
    freshIndex();
    counted = CountFile(fd, size, *index, base, parallel_load::LoadThreads(), count);
    if (counted) counts.hidden = Hides(count.ctrlZ, size);
    return counted;
  };
  auto decide = [&](GrowingArray<char>& fileBytes) {
    // The file's bytes are in memory when an unfinished append's had to be
    // left out, or when a read failed.
    if (!std::exchange(counted, false)) {
      freshIndex();
      const std::string_view file(fileBytes.data() + kGreeting.size, fileBytes.size() - kGreeting.size);
      count = CountBytes(file, *index, base);
      counts.hidden = Hides(count.ctrlZ, file.size());
    }
    const TextCopies::Entry greeting = CountGreeting(*index, base);
    const std::vector<bool> learned = Walk(*index, count.anyLine ? count.last : greeting, counts, {});
    return Runs(batch, learned);
  };
  GrowingArray<char> bytes;
  bytes.Append(kGreeting.data, kGreeting.size);
  phrase_file::AppendAfterReading(folder, name, bytes, decide, countWhole);
  if (progress) progress(batch.lines);
  return counts;
}

BatchCounts LearnLines(const PhraseFolder& folder, const std::string& name, std::span<const std::string_view> lines,
                       const BatchProgress& progress) {
  return LearnBatch(folder, name, BatchOf(lines), progress);
}

BatchCounts LearnLines(const std::string& path, std::span<const std::string_view> lines,
                       const BatchProgress& progress) {
  const auto [folder, name] = OpenFolderOf(path);
  return LearnLines(folder, name, lines, progress);
}

}  // namespace murlind
