// SPDX-License-Identifier: GPL-3.0-or-later
// Reading, appending to and emptying the phrase file through its folder's descriptor.
#include "core/phrase_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>
#include <thread>
#include <utility>

#include "core/file_calls.h"
#include "core/io_error.h"
#include "core/platform/system_calls.h"
#include "core/retry_interrupted.h"
#include "core/rollback_record.h"

namespace murlind::phrase_file {
namespace {

// An open descriptor that is closed on every path; Close() reports the error
// of an explicit close, the destructor swallows it (an error is already on its way).
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) os::close(fd_);
  }
  int get() const { return fd_; }
  void Close() {
    int fd = fd_;
    fd_ = -1;
    // Linux releases the descriptor even when close fails; never retry it.
    if (os::close(fd) != 0 && errno != EINTR) ThrowErrno(errno);
  }

 private:
  int fd_;
};

// A folder that was removed keeps its descriptor working, but with no link left.
bool FolderRemoved(int folderFd) {
  os::Stat st{};
  return os::fstat(folderFd, &st) == 0 && st.st_nlink == 0;
}

// A missing folder is 3, as a missing path is where the codes come from; a
// missing file in a folder that is there is 2.
[[noreturn]] void ThrowOpenFailure(const PhraseFolder& folder, int errnum) {
  if (errnum == ENOENT && (folder.fd() < 0 || FolderRemoved(folder.fd()))) throw IoError(io_code::kPathNotFound);
  ThrowErrno(errnum);
}
// Opens `name` in the folder, or returns -1 with errno set. O_NONBLOCK keeps
// the opening from hanging on a FIFO named like the phrase file; a folder
// that refuses links gets ELOOP for one.
int OpenIn(const PhraseFolder& folder, const std::string& name, int flags, mode_t mode = 0) {
  if (folder.fd() < 0) ThrowOpenFailure(folder, folder.error());
  if (folder.links() == Links::kRefuse) flags |= O_NOFOLLOW;
  return file_calls::OpenAt(folder.fd(), name.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
}

void MakeBlocking(int fd) {
  const int flags = os::fcntl(fd, F_GETFL);
  if (flags < 0 || os::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) ThrowErrno(errno);
}

os::Stat StatOf(int fd) {
  os::Stat st{};
  if (os::fstat(fd, &st) != 0) ThrowErrno(errno);
  return st;
}

// Takes the descriptor that opening returned, refusing all but a regular
// file: a device would be read without end, a pipe would block.
Fd AcceptRegular(const PhraseFolder& folder, int fd) {
  if (fd < 0) ThrowOpenFailure(folder, errno);
  Fd file(fd);
  if (!S_ISREG(StatOf(fd).st_mode)) throw IoError(io_code::kAccessDenied);
  MakeBlocking(fd);
  return file;
}

// Opens for writing, creating the file when it is missing. `created` tells
// whether this call made it, so that its folder entry gets synced too.
Fd OpenForWriting(const PhraseFolder& folder, const std::string& name, bool& created) {
  int fd = OpenIn(folder, name, O_RDWR);
  if (fd < 0 && errno == ENOENT) {
    fd = OpenIn(folder, name, O_RDWR | O_CREAT | O_EXCL, 0666);
    // Someone else made it meanwhile, or the name is a link to a missing
    // file, which O_EXCL never follows: open or create through it.
    if (fd < 0 && errno == EEXIST) fd = OpenIn(folder, name, O_RDWR | O_CREAT, 0666);
    created = created || fd >= 0;
  }
  return AcceptRegular(folder, fd);
}

// Best effort: the file's own data is already synced.
void SyncFolder(const PhraseFolder& folder) { file_calls::SyncEntries(folder.fd()); }

// How long a lock another running copy holds is waited for before the
// conflict is reported: long enough for its learn or its load, short enough
// that a user is not kept waiting.
constexpr auto kLockWait = std::chrono::seconds(2);

void Lock(const Fd& file, int how) {
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
  for (;;) {
    if (RetryInterrupted([&] { return os::flock(file.get(), how | LOCK_NB); }) == 0) return;
    if (errno != EWOULDBLOCK) ThrowErrno(errno);
    if (std::chrono::steady_clock::now() >= deadline) throw IoError(io_code::kSharingViolation);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Whether the name still leads to the file `fd` is open on: an editor or a
// sync tool may have renamed another file over it, or removed it, while this
// one waited for the lock.
bool StillNamed(const PhraseFolder& folder, const std::string& name, int fd) {
  os::Stat named{};
  if (os::fstatat(folder.fd(), name.c_str(), &named, 0) != 0) return false;
  const os::Stat open = StatOf(fd);
  return named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

enum class Access { kRead, kWrite };

// How many times a file replaced under an operation is opened anew before
// the operation gives up: another program is then busy with it.
constexpr int kTries = 8;

// Opens the file and takes its lock (`how`), opening it anew while the name
// has come to lead elsewhere meanwhile, so that nothing is read from or
// written into a file that is no longer the phrase file.
Fd OpenLocked(const PhraseFolder& folder, const std::string& name, Access access, int how, bool& created) {
  for (int attempt = 0;; ++attempt) {
    Fd file = access == Access::kRead ? AcceptRegular(folder, OpenIn(folder, name, O_RDONLY))
                                      : OpenForWriting(folder, name, created);
    Lock(file, how);
    if (StillNamed(folder, name, file.get())) return file;
    if (attempt + 1 == kTries) throw IoError(io_code::kSharingViolation);
  }
}

off_t SizeOf(const Fd& file) { return StatOf(file.get()).st_size; }

// Writes all of `data` at `offset`; returns 0 or the errno that stopped it.
int WriteAllAt(int fd, const char* data, std::size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t n = file_calls::WriteAt(fd, data, size, offset);
    if (n < 0) return errno;
    if (n == 0) return EIO;
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return 0;
}

int SyncData(int fd) { return file_calls::SyncData(fd) == 0 ? 0 : errno; }

// Pieces smaller than this are gathered into blocks of this size, so that
// a batch of many short runs of lines costs few writes.
constexpr std::size_t kWriteBlock = std::size_t{64} << 10;

// Writes the pieces one after another from `offset`; returns 0 or the errno
// that stopped it.
int WritePiecesAt(int fd, std::span<const std::string_view> pieces, off_t offset) {
  std::string block;
  auto flush = [&] {
    const int err = WriteAllAt(fd, block.data(), block.size(), offset);
    offset += static_cast<off_t>(block.size());
    block.clear();
    return err;
  };
  for (std::string_view piece : pieces) {
    if (block.size() + piece.size() > kWriteBlock && !block.empty())
      if (int err = flush()) return err;
    if (piece.size() >= kWriteBlock) {
      if (int err = WriteAllAt(fd, piece.data(), piece.size(), offset)) return err;
      offset += static_cast<off_t>(piece.size());
    } else {
      if (block.capacity() < kWriteBlock) block.reserve(kWriteBlock);
      block.append(piece);
    }
  }
  return block.empty() ? 0 : flush();
}

// Appends the file's bytes from its current offset to `out`, no more than
// `limit`; returns 0, or the I/O code of a read that failed part-way (the
// bytes read before it are in `out`).
int ReadInto(const Fd& file, GrowingArray<char>& out, std::uint64_t limit = std::numeric_limits<std::uint64_t>::max()) {
  // Room for the whole file and the empty read that ends it, so that the
  // usual case reads into exactly one block; it grows only when the file grew.
  const std::uint64_t expected = std::min<std::uint64_t>(static_cast<std::uint64_t>(SizeOf(file)), limit);
  out.Reserve(out.size() + static_cast<std::size_t>(expected) + 1);
  std::uint64_t left = limit;
  while (left > 0) {
    if (out.capacity() == out.size()) out.Reserve(out.size() + out.size() / 8 + 65536);
    const std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(out.capacity() - out.size(), left));
    const ssize_t n = RetryInterrupted([&] { return os::read(file.get(), out.data() + out.size(), room); });
    if (n < 0) return IoCodeFromErrno(errno);
    if (n == 0) return 0;
    out.Extend(static_cast<std::size_t>(n));
    left -= static_cast<std::uint64_t>(n);
  }
  return 0;
}

// A record left by an append that did not finish belongs to this file, as it
// is now: the same file, still holding the bytes the append kept. (A file
// replaced or cut short since has nothing the record could undo.)
bool RecordFits(const rollback::Record& record, const Fd& file) {
  const os::Stat st = StatOf(file.get());
  return record.inode == static_cast<std::uint64_t>(st.st_ino) &&
         record.start <= static_cast<std::uint64_t>(st.st_size);
}

// Under the exclusive lock: gives the file back the bytes it had before an
// append that did not finish (the rollback record says which), and removes
// the record.
void Recover(const PhraseFolder& folder, const std::string& name, const Fd& file) {
  rollback::Record record;
  const rollback::Found found = rollback::Find(folder.fd(), name, record);
  if (found == rollback::Found::kNone) return;
  if (found == rollback::Found::kRecord && RecordFits(record, file)) {
    const auto start = static_cast<off_t>(record.start);
    if (file_calls::Truncate(file.get(), start) != 0) ThrowErrno(errno);
    if (int err = WriteAllAt(file.get(), record.tail.data(), record.tail.size(), start)) ThrowErrno(err);
    if (int err = SyncData(file.get())) ThrowErrno(err);
  }
  rollback::Remove(folder.fd(), name);
}

// Appends the file's text to `out` as the next recovery will leave it: under
// a shared lock a record is only read, never applied, so the bytes an
// unfinished append left are not read. Returns as ReadInto.
int ReadText(const PhraseFolder& folder, const std::string& name, const Fd& file, GrowingArray<char>& out,
             const WholeFileReader& whole = {}) {
  rollback::Record record;
  if (rollback::Find(folder.fd(), name, record) != rollback::Found::kRecord || !RecordFits(record, file)) {
    if (whole && whole(file.get(), static_cast<std::uint64_t>(SizeOf(file)))) return 0;
    return ReadInto(file, out);
  }
  const std::size_t from = out.size();
  const int failure = ReadInto(file, out, record.start);
  if (failure == 0 && out.size() - from == record.start) out.Append(record.tail.data(), record.tail.size());
  return failure;
}

// The last bytes of a file of `size` bytes, up to the Ctrl-Z window.
std::string ReadTail(const Fd& file, off_t size) {
  const std::size_t want = size < static_cast<off_t>(kCtrlZWindow) ? static_cast<std::size_t>(size) : kCtrlZWindow;
  const off_t from = size - static_cast<off_t>(want);
  std::string tail(want, '\0');
  std::size_t got = 0;
  while (got < want) {
    const ssize_t n = file_calls::ReadAt(file.get(), tail.data() + got, want - got, from + static_cast<off_t>(got));
    if (n < 0) ThrowErrno(errno);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  tail.resize(got);
  return tail;
}

// Cuts the file at a Ctrl-Z in its last 128 bytes, then writes `lines` at
// its end and syncs it, with a rollback record armed throughout: however
// the append ends, the file gets back exactly the bytes it had unless all of
// `lines` are synced.
void AppendLines(const PhraseFolder& folder, const std::string& name, const Fd& file,
                 std::span<const std::string_view> lines) {
  const off_t size = SizeOf(file);
  const std::string tail = ReadTail(file, size);
  const off_t tailStart = size - static_cast<off_t>(tail.size());
  // A Ctrl-Z near the end would hide the new line from the next load: cut it.
  const std::size_t cutAt = std::min(tail.find(kCtrlZ), tail.size());
  const off_t end = tailStart + static_cast<off_t>(cutAt);

  static_assert(kCtrlZWindow <= rollback::kMaxTail);
  rollback::Record record{static_cast<std::uint64_t>(StatOf(file.get()).st_ino), static_cast<std::uint64_t>(end),
                          tail.substr(cutAt)};
  const bool armed = rollback::Write(folder.fd(), name, record);
  int err = 0;
  if (end != size && file_calls::Truncate(file.get(), end) != 0) err = errno;
  if (err == 0) err = WritePiecesAt(file.get(), lines, end);
  if (err == 0) err = SyncData(file.get());
  if (err != 0) {
    // Leave no fragment that would join the next phrase: restore the old bytes.
    const bool restored = file_calls::Truncate(file.get(), end) == 0 &&
                          WriteAllAt(file.get(), record.tail.data(), record.tail.size(), end) == 0 &&
                          SyncData(file.get()) == 0;
    // Not restored, the record stays for the next opener to try again.
    if (armed && restored) {
      try {
        rollback::Remove(folder.fd(), name);
      } catch (const IoError&) {
      }
    }
    ThrowErrno(err);
  }
  if (armed) rollback::Remove(folder.fd(), name);
}

// The state of the file that a change by another copy would alter.
struct Stamp {
  os::DeviceId device;
  os::FileId inode;
  off_t size;
  timespec modified, changed;
  bool operator==(const Stamp& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
  }
};

Stamp StampOf(const Fd& file) {
  const os::Stat st = StatOf(file.get());
  return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

}  // namespace

int ReadAll(const PhraseFolder& folder, const std::string& name, GrowingArray<char>& out) {
  return ReadAll(folder, name, out, {});
}

int ReadAll(const PhraseFolder& folder, const std::string& name, GrowingArray<char>& out,
            const WholeFileReader& whole) {
  bool created = false;
  Fd file = OpenLocked(folder, name, Access::kRead, LOCK_SH, created);
  const int failure = ReadText(folder, name, file, out, whole);
  file.Close();
  return failure;
}

void AppendLine(const PhraseFolder& folder, const std::string& name, std::string_view line) {
  std::string lines;
  lines.reserve(line.size() + 2);
  lines.append(line).append("\r\n");
  const std::string_view piece = lines;
  bool created = false;
  for (int attempt = 1;; ++attempt) {
    Fd file = OpenLocked(folder, name, Access::kWrite, LOCK_EX, created);
    Recover(folder, name, file);
    AppendLines(folder, name, file, std::span<const std::string_view>(&piece, 1));
    // Replaced while it was written: the line went into a file nobody
    // reads any more, so it goes into the one the name leads to now.
    if (!StillNamed(folder, name, file.get())) {
      if (attempt == kTries) throw IoError(io_code::kSharingViolation);
      continue;
    }
    file.Close();
    break;
  }
  if (created) SyncFolder(folder);
}

namespace {

// One try of AppendAfterReading on the file as it is now; false when the
// file was replaced while the lines were written, so that they went into a
// file nobody reads any more.
bool AppendAfterReadingOnce(const PhraseFolder& folder, const std::string& name, GrowingArray<char>& bytes,
                            const std::function<LinePieces(GrowingArray<char>& bytes)>& decide,
                            const WholeFileReader& whole, bool& created) {
  const std::size_t prefix = bytes.size();
  // First under a shared lock, so that others may load meanwhile; when the
  // file changed between that lock and the exclusive one, all again under
  // the exclusive lock.
  for (const bool exclusive : {false, true}) {
    Fd file = OpenLocked(folder, name, Access::kWrite, exclusive ? LOCK_EX : LOCK_SH, created);
    if (exclusive) Recover(folder, name, file);
    const Stamp read = StampOf(file);
    bytes.Shrink(prefix);
    if (const int failure = ReadText(folder, name, file, bytes, whole)) throw IoError(failure);
    const LinePieces lines = decide(bytes);
    if (std::all_of(lines.begin(), lines.end(), [](std::string_view piece) { return piece.empty(); })) {
      file.Close();
      return true;
    }
    if (!exclusive) {
      // Let go first: the kernel's conversion of a lock is no more atomic.
      os::flock(file.get(), LOCK_UN);
      Lock(file, LOCK_EX);
      if (!StillNamed(folder, name, file.get()) || !(StampOf(file) == read)) continue;
      Recover(folder, name, file);
    }
    AppendLines(folder, name, file, lines);
    if (!StillNamed(folder, name, file.get())) return false;
    // The lines are synced: a failing close cannot take them back, and an
    // error now would tell the caller that the file is as it was.
    try {
      file.Close();
    } catch (const IoError&) {
    }
    return true;
  }
  return true;  // not reached: the exclusive pass always returns
}

}  // namespace

void AppendAfterReading(const PhraseFolder& folder, const std::string& name, GrowingArray<char>& bytes,
                        const std::function<LinePieces(GrowingArray<char>& bytes)>& decide,
                        const WholeFileReader& whole) {
  const std::size_t prefix = bytes.size();
  bool created = false;
  for (int attempt = 1; !AppendAfterReadingOnce(folder, name, bytes, decide, whole, created); ++attempt) {
    if (attempt == kTries) throw IoError(io_code::kSharingViolation);
    bytes.Shrink(prefix);
  }
  if (created) SyncFolder(folder);
}

void Truncate(const PhraseFolder& folder, const std::string& name) {
  bool created = false;
  for (int attempt = 1;; ++attempt) {
    Fd file = OpenLocked(folder, name, Access::kWrite, LOCK_EX, created);
    Recover(folder, name, file);
    if (SizeOf(file) != 0 && file_calls::Truncate(file.get(), 0) != 0) ThrowErrno(errno);
    if (int err = SyncData(file.get())) ThrowErrno(err);
    if (!StillNamed(folder, name, file.get())) {
      if (attempt == kTries) throw IoError(io_code::kSharingViolation);
      continue;
    }
    file.Close();
    break;
  }
  if (created) SyncFolder(folder);
}

}  // namespace murlind::phrase_file
