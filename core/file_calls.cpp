// SPDX-License-Identifier: GPL-3.0-or-later
// The phrase file's changing system calls, each told to the watcher when one is set.
#include "core/file_calls.h"

#include <utility>

#include "core/platform/system_calls.h"
#include "core/retry_interrupted.h"

namespace murlind::file_calls {
namespace {

// Wraps each system call in a retry on interruption and, once a changing call has succeeded,
// passes a Change describing it through Tell to the one process-wide watcher. A failed call skips
// Tell, so its errno reaches the caller untouched by the watcher. The watcher runs synchronously
// on the calling thread, before the wrapper returns.
Watcher& TheWatcher() {
  static Watcher watcher;
  return watcher;
}

void Tell(const Change& change) {
  // An empty std::function tests false; calling it would throw std::bad_function_call.
  if (const Watcher& watcher = TheWatcher()) watcher(change);
}

}  // namespace

void Watch(Watcher watcher) { TheWatcher() = std::move(watcher); }

int OpenAt(int folder, const char* name, int flags, mode_t mode) {
  const int fd = RetryInterrupted([&] { return os::openat(folder, name, flags, mode); });
  // O_CREAT alone decides: a file that already existed is told too.
  if (fd >= 0 && (flags & O_CREAT)) Tell({.kind = Change::Kind::kOpenCreating, .fd = fd, .folder = folder, .name = name});
  return fd;
}

ssize_t WriteAt(int fd, const char* data, std::size_t size, off_t offset) {
  const ssize_t n = RetryInterrupted([&] { return os::pwrite(fd, data, size, offset); });
  // A short write tells only what was written: if 60 of 100 bytes go out, `data` holds the first
  // 60, and the caller still has the other 40 to write.
  if (n > 0)
    Tell({.kind = Change::Kind::kWrite, .fd = fd, .data = {data, static_cast<std::size_t>(n)}, .offset = offset});
  return n;
}

ssize_t ReadAt(int fd, char* data, std::size_t size, off_t offset) {
  return RetryInterrupted([&] { return os::pread(fd, data, size, offset); });
}

int Truncate(int fd, off_t length) {
  const int result = RetryInterrupted([&] { return os::ftruncate(fd, length); });
  if (result == 0) Tell({.kind = Change::Kind::kTruncate, .fd = fd, .offset = length});
  return result;
}

int SyncData(int fd) {
  const int result = RetryInterrupted([&] { return os::fdatasync(fd); });
  if (result == 0) Tell({.kind = Change::Kind::kSync, .fd = fd});
  return result;
}

int SyncEntries(int folder) {
  // A descriptor held with O_PATH cannot be synced: the folder is opened for it.
  const int fd = RetryInterrupted([&] { return os::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) return -1;
  const int result = RetryInterrupted([&] { return os::fsync(fd); });
  // close may overwrite errno, so the value from fsync is kept and put back on failure.
  const int err = errno;
  os::close(fd);
  if (result != 0) {
    errno = err;
    return -1;
  }
  // `fd` stays -1 here, which tells a folder sync from SyncData's.
  Tell({.kind = Change::Kind::kSync, .folder = folder});
  return 0;
}

int UnlinkAt(int folder, const char* name) {
  const int result = RetryInterrupted([&] { return os::unlinkat(folder, name, 0); });
  if (result == 0) Tell({.kind = Change::Kind::kUnlink, .folder = folder, .name = name});
  return result;
}

}  // namespace murlind::file_calls
