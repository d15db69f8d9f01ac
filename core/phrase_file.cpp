// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/phrase_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "core/io_error.h"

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

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// O_NONBLOCK keeps open() from hanging on a FIFO named like the phrase file;
// the descriptor is made blocking again at once.
Fd OpenExisting(const std::string& path, int flags) {
  int fd = OpenRetrying(path.c_str(), flags | O_NONBLOCK);
  if (fd < 0) ThrowErrno(errno);
  Fd file(fd);
  int fl = ::fcntl(fd, F_GETFL);
  if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) < 0) ThrowErrno(errno);
  return file;
}

void SyncParentFolder(const std::string& path) {
  auto slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int fd = OpenRetrying(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;  // best effort: the file's own data is already synced
  ::fsync(fd);
  ::close(fd);
}

// Opens for writing, creating the file when it is missing. `created` tells
// whether this call made it, so that its folder entry gets synced too.
Fd OpenForWriting(const std::string& path, bool& created) {
  created = false;
  for (;;) {
    int fd = OpenRetrying(path.c_str(), O_RDWR | O_NONBLOCK);
    if (fd < 0 && errno == ENOENT) {
      fd = OpenRetrying(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NONBLOCK, 0666);
      // Someone else made it meanwhile, or the name is a link to a missing
      // file, which O_EXCL never follows: open or create through it.
      if (fd < 0 && errno == EEXIST) fd = OpenRetrying(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK, 0666);
      created = fd >= 0;
    }
    if (fd < 0) ThrowErrno(errno);
    Fd file(fd);
    int fl = ::fcntl(fd, F_GETFL);
    if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) < 0) ThrowErrno(errno);
    return file;
  }
}

void Lock(const Fd& file, int how) {
  int rc;
  do {
    rc = ::flock(file.get(), how | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) return;
  if (errno == EWOULDBLOCK) throw IoError(io_code::kSharingViolation);
  ThrowErrno(errno);
}

void StatNotFolder(const Fd& file, struct stat& st) {
  if (::fstat(file.get(), &st) != 0) ThrowErrno(errno);
  if (S_ISDIR(st.st_mode)) ThrowErrno(EISDIR);
}

// Writes all of `data` at `offset`; returns 0 or the errno that stopped it.
int WriteAllAt(int fd, const char* data, std::size_t size, off_t offset) {
  while (size > 0) {
    ssize_t n = ::pwrite(fd, data, size, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return 0;
}

int SyncData(int fd) {
  int rc;
  do {
    rc = ::fdatasync(fd);
  } while (rc != 0 && errno == EINTR);
  return rc == 0 ? 0 : errno;
}

// Appends the file's bytes from its current offset to `out`; returns 0, or
// the I/O code of a read that failed part-way.
int ReadInto(const Fd& file, const struct stat& st, std::string& out) {
  std::size_t expected = S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0;
  out.reserve(out.size() + expected + 1);
  for (;;) {
    // Read straight into the string's spare room; grow it only when the file
    // grew, so that the usual case reads into exactly one allocation.
    std::size_t used = out.size();
    if (out.capacity() == used) out.reserve(used + used / 8 + 65536);
    std::size_t room = out.capacity() - used;
    out.resize(out.capacity());
    ssize_t n = ::read(file.get(), out.data() + used, room);
    if (n < 0) {
      out.resize(used);
      if (errno == EINTR) continue;
      return IoCodeFromErrno(errno);
    }
    out.resize(used + static_cast<std::size_t>(n));
    if (n == 0) return 0;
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
    ssize_t n = ::pread(file.get(), tail + got, tailLen - got, tailStart + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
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

int ReadAll(const std::string& path, std::string& out) {
  Fd file = OpenExisting(path, O_RDONLY);
  Lock(file, LOCK_SH);
  struct stat st {};
  StatNotFolder(file, st);
  const int failure = ReadInto(file, st, out);
  file.Close();
  return failure;
}

void AppendLine(const std::string& path, std::string_view line) {
  bool created = false;
  Fd file = OpenForWriting(path, created);
  Lock(file, LOCK_EX);
  struct stat st {};
  StatNotFolder(file, st);
  std::string record;
  record.reserve(line.size() + 2);
  record.append(line).append("\r\n");
  AppendRecord(file, st.st_size, record);
  file.Close();
  if (created) SyncParentFolder(path);
}

void AppendAfterReading(const std::string& path, std::string& bytes,
                        const std::function<std::string(std::string& bytes)>& decide) {
  bool created = false;
  Fd file = OpenForWriting(path, created);
  Lock(file, LOCK_EX);
  struct stat st {};
  StatNotFolder(file, st);
  if (const int failure = ReadInto(file, st, bytes)) throw IoError(failure);
  const std::string record = decide(bytes);
  if (record.empty()) {
    file.Close();
  } else {
    AppendRecord(file, st.st_size, record);
    // The lines are synced: a failing close cannot take them back, and an
    // error now would tell the caller that the file is as it was.
    try {
      file.Close();
    } catch (const IoError&) {
    }
  }
  if (created) SyncParentFolder(path);
}

void Truncate(const std::string& path) {
  bool created = false;
  Fd file = OpenForWriting(path, created);
  Lock(file, LOCK_EX);
  struct stat st {};
  StatNotFolder(file, st);
  if (S_ISREG(st.st_mode) && st.st_size != 0 && ::ftruncate(file.get(), 0) != 0) ThrowErrno(errno);
  if (int err = SyncData(file.get())) ThrowErrno(err);
  file.Close();
  if (created) SyncParentFolder(path);
}

}  // namespace murlind::phrase_file
