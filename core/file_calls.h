// SPDX-License-Identifier: GPL-3.0-or-later
// The system calls that change the phrase file and its rollback record, in one place.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace murlind::file_calls {

// One change a call made, told to the watcher once the call has succeeded.
struct Change {
  enum class Kind {
    kOpenCreating,  // `fd` opened with O_CREAT as `name` in the folder `folder`
    kWrite,         // `data` written to `fd` at `offset`
    kTruncate,      // `fd` cut (or grown) to `offset` bytes
    kSync,          // `fd` synced (file data, or a folder's entries)
    kUnlink,        // `name` removed from the folder `folder`
  };
  Kind kind;
  int fd = -1;
  int folder = -1;
  std::string_view name{};
  std::string_view data{};
  std::int64_t offset = 0;
};
using Watcher = std::function<void(const Change&)>;

// Tells `watcher` of every change from now on (an empty one stops it). For
// tests that rebuild every state a crash could leave; not thread-safe, set
// it while no phrase-file operation runs.
void Watch(Watcher watcher);

// Each returns what the system call returns, with errno set on failure, and
// retries it when a signal interrupted it.
int OpenAt(int folder, const char* name, int flags, mode_t mode = 0);
ssize_t WriteAt(int fd, const char* data, std::size_t size, off_t offset);
ssize_t ReadAt(int fd, char* data, std::size_t size, off_t offset);
int Truncate(int fd, off_t length);
int SyncData(int fd);
// Syncs the entries of the folder `folder` (held by any descriptor, O_PATH
// too): a name created or removed in it is then durable.
int SyncEntries(int folder);
int UnlinkAt(int folder, const char* name);

}  // namespace murlind::file_calls
