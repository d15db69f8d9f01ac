// SPDX-License-Identifier: GPL-3.0-or-later
// Reading, appending to and emptying the phrase file through its folder's descriptor.
#include "core/phrase_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "core/io_error.h"
#include "core/retry_interrupted.h"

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
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  void Close() {
    int fd = fd_;
    fd_ = -1;
    // Linux releases the descriptor even when close fails; never retry it.
    if (::close(fd) != 0 && errno != EINTR) ThrowErrno(errno);
  }

 private:
  int fd_;
};

// A folder that was removed keeps its descriptor working, but with no link left.
bool FolderRemoved(int folderFd) {
  struct stat st {};
  return ::fstat(folderFd, &st) == 0 && st.st_nlink == 0;
}

// A missing folder is 3, as a missing path is where the codes come from; a
// missing file in a folder that is there is 2.
[[noreturn]] void ThrowOpenFailure(const PhraseFolder& folder, int errnum) {
  if (errnum == ENOENT && (folder.fd() < 0 || FolderRemoved(folder.fd()))) throw IoError(io_code::kPathNotFound);
  ThrowErrno(errnum);
}

// Opens `name` in the folder, or returns -1 with errno set. O_NONBLOCK keeps
// the opening from hanging on a FIFO named like the phrase file.
int OpenIn(const PhraseFolder& folder, const std::string& name, int flags, mode_t mode = 0) {
  if (folder.fd() < 0) ThrowOpenFailure(folder, folder.error());
  return RetryInterrupted(
      [&] { return ::openat(folder.fd(), name.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode); });
}

void MakeBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) ThrowErrno(errno);
}

// Takes the descriptor that opening returned, refusing all but a regular
// file: a device would be read without end, a pipe would block.
Fd AcceptRegular(const PhraseFolder& folder, int fd) {
  if (fd < 0) ThrowOpenFailure(folder, errno);
  Fd file(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) ThrowErrno(errno);
  if (!S_ISREG(st.st_mode)) throw IoError(io_code::kAccessDenied);
  MakeBlocking(fd);
  return file;
}

Fd OpenExisting(const PhraseFolder& folder, const std::string& name, int flags) {
  return AcceptRegular(folder, OpenIn(folder, name, flags));
}

// Opens for writing, creating the file when it is missing. `created` tells
// whether this call made it, so that its folder entry gets synced too.
Fd OpenForWriting(const PhraseFolder& folder, const std::string& name, bool& created) {
  int fd = OpenIn(folder, name, O_RDWR);
  created = false;
  if (fd < 0 && errno == ENOENT) {
    fd = OpenIn(folder, name, O_RDWR | O_CREAT | O_EXCL, 0666);
    // Someone else made it meanwhile, or the name is a link to a missing
    // file, which O_EXCL never follows: open or create through it.
    if (fd < 0 && errno == EEXIST) fd = OpenIn(folder, name, O_RDWR | O_CREAT, 0666);
    created = fd >= 0;
  }
  return AcceptRegular(folder, fd);
}

void SyncFolder(const PhraseFolder& folder) {
  const int fd = RetryInterrupted([&] { return ::openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) return;  // best effort: the file's own data is already synced
  ::fsync(fd);
  ::close(fd);
}

void Lock(const Fd& file, int how) {
  if (RetryInterrupted([&] { return ::flock(file.get(), how | LOCK_NB); }) == 0) return;
  if (errno == EWOULDBLOCK) throw IoError(io_code::kSharingViolation);
  ThrowErrno(errno);
}

off_t SizeOf(const Fd& file) {
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) ThrowErrno(errno);
  return st.st_size;
}

// Writes all of `data` at `offset`; returns 0 or the errno that stopped it.
int WriteAllAt(int fd, const char* data, std::size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t n = RetryInterrupted([&] { return ::pwrite(fd, data, size, offset); });
    if (n < 0) return errno;
    if (n == 0) return EIO;
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return 0;
}

int SyncData(int fd) { return RetryInterrupted([&] { return ::fdatasync(fd); }) == 0 ? 0 : errno; }

// Appends the file's bytes from its current offset to `out`; returns 0, or
// the I/O code of a read that failed part-way (the bytes read before it are in `out`).
int ReadInto(const Fd& file, GrowingArray<char>& out) {
  // Room for the whole file and the empty read that ends it, so that the
  // usual case reads into exactly one block; it grows only when the file grew.
  out.Reserve(out.size() + static_cast<std::size_t>(SizeOf(file)) + 1);
  for (;;) {
    if (out.capacity() == out.size()) out.Reserve(out.size() + out.size() / 8 + 65536);
    const ssize_t n = RetryInterrupted(
        [&] { return ::read(file.get(), out.data() + out.size(), out.capacity() - out.size()); });
    if (n < 0) return IoCodeFromErrno(errno);
    if (n == 0) return 0;
    out.Extend(static_cast<std::size_t>(n));
  }
}

// Cuts the file of `size` bytes at a Ctrl-Z in its last 128 bytes, then
// writes `record` at its end and syncs it; a failed write gives the file
// back exactly the bytes it had.
void AppendRecord(const Fd& file, off_t size, std::string_view record) {
  // A Ctrl-Z near the end would hide the new line from the next load: cut it.
  char tail[kCtrlZWindow];
  std::size_t tailLen = size < static_cast<off_t>(kCtrlZWindow) ? static_cast<std::size_t>(size) : kCtrlZWindow;
  const off_t tailStart = size - static_cast<off_t>(tailLen);
  std::size_t got = 0;
  while (got < tailLen) {
    const ssize_t n = RetryInterrupted(
        [&] { return ::pread(file.get(), tail + got, tailLen - got, tailStart + static_cast<off_t>(got)); });
    if (n < 0) ThrowErrno(errno);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  tailLen = got;
  off_t end = tailStart + static_cast<off_t>(tailLen);
  std::size_t cutAt = tailLen;
  if (const void* z = std::memchr(tail, kCtrlZ, tailLen)) {
    cutAt = static_cast<std::size_t>(static_cast<const char*>(z) - tail);
    end = tailStart + static_cast<off_t>(cutAt);
    if (::ftruncate(file.get(), end) != 0) ThrowErrno(errno);
  }

  int err = WriteAllAt(file.get(), record.data(), record.size(), end);
  if (err == 0) err = SyncData(file.get());
  if (err != 0) {
    // Leave no fragment that would join the next phrase: restore the old bytes.
    if (::ftruncate(file.get(), end) == 0 && cutAt < tailLen)
      WriteAllAt(file.get(), tail + cutAt, tailLen - cutAt, end);
    SyncData(file.get());
    ThrowErrno(err);
  }
}

}  // namespace

int ReadAll(const PhraseFolder& folder, const std::string& name, GrowingArray<char>& out) {
  Fd file = OpenExisting(folder, name, O_RDONLY);
  Lock(file, LOCK_SH);
  const int failure = ReadInto(file, out);
  file.Close();
  return failure;
}

void AppendLine(const PhraseFolder& folder, const std::string& name, std::string_view line) {
  bool created = false;
  Fd file = OpenForWriting(folder, name, created);
  Lock(file, LOCK_EX);
  std::string record;
  record.reserve(line.size() + 2);
  record.append(line).append("\r\n");
  AppendRecord(file, SizeOf(file), record);
  file.Close();
  if (created) SyncFolder(folder);
}

void AppendAfterReading(const PhraseFolder& folder, const std::string& name, GrowingArray<char>& bytes,
                        const std::function<std::string(GrowingArray<char>& bytes)>& decide) {
  bool created = false;
  Fd file = OpenForWriting(folder, name, created);
  Lock(file, LOCK_EX);
  const off_t size = SizeOf(file);
  if (const int failure = ReadInto(file, bytes)) throw IoError(failure);
  const std::string record = decide(bytes);
  if (record.empty()) {
    file.Close();
  } else {
    AppendRecord(file, size, record);
    // The lines are synced: a failing close cannot take them back, and an
    // error now would tell the caller that the file is as it was.
    try {
      file.Close();
    } catch (const IoError&) {
    }
  }
  if (created) SyncFolder(folder);
}

void Truncate(const PhraseFolder& folder, const std::string& name) {
  bool created = false;
  Fd file = OpenForWriting(folder, name, created);
  Lock(file, LOCK_EX);
  if (SizeOf(file) != 0 && ::ftruncate(file.get(), 0) != 0) ThrowErrno(errno);
  if (int err = SyncData(file.get())) ThrowErrno(err);
  file.Close();
  if (created) SyncFolder(folder);
}

}  // namespace murlind::phrase_file
