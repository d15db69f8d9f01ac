// SPDX-License-Identifier: GPL-3.0-or-later
// The file, memory and terminal calls the program makes, under one name on Linux and Windows.
#pragma once

// On Linux these are the system's own calls, unchanged. On Windows they are
// made of Win32 calls with the same contract: descriptors are small numbers
// (0, 1 and 2 are the standard handles), a failure returns -1 with errno set
// from GetLastError, paths are UTF-8 and opened as wide (UTF-16) paths,
// files are always binary (no CR LF rewriting, no stop at Ctrl-Z), offsets
// are 64-bit. Files are shared for reading and writing but not deleting;
// flock() is a whole-file LockFileEx, which on Windows binds every program.

#include <cstddef>
#include <string>
#include <string_view>

#if defined(_WIN32)

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <string>

static_assert(sizeof(off_t) == 8, "build with _FILE_OFFSET_BITS=64: phrase files may pass 2 GB");

// Flags Windows has no use for, and the ones it lacks, as bits of their own.
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#ifndef O_DIRECTORY
#define O_DIRECTORY 0x200000
#endif
#ifndef O_NOFOLLOW
#define O_NOFOLLOW 0x400000
#endif
#ifndef F_GETFL
#define F_GETFL 3
#define F_SETFL 4
#endif
#ifndef AT_FDCWD
#define AT_FDCWD (-100)
#endif
#ifndef LOCK_SH
#define LOCK_SH 1
#define LOCK_EX 2
#define LOCK_NB 4
#define LOCK_UN 8
#endif
#ifndef STDIN_FILENO
#define STDIN_FILENO 0
#define STDOUT_FILENO 1
#define STDERR_FILENO 2
#endif

namespace murlind::os {

// What fstat() tells: the kind (S_ISREG/S_ISDIR work on st_mode), the size,
// the number of names, the file's identity (volume serial number and file
// index) and its last write and change times. A file or folder this program
// works in cannot be deleted meanwhile: it never shares one for deleting.
struct Stat {
  unsigned st_mode = 0;
  std::int64_t st_size = 0;
  unsigned st_nlink = 0;
  std::uint64_t st_dev = 0;
  std::uint64_t st_ino = 0;
  timespec st_mtim{};
  timespec st_ctim{};
};
using DeviceId = std::uint64_t;
using FileId = std::uint64_t;

int open(const char* path, int flags, unsigned mode = 0);
int openat(int folder, const char* name, int flags, unsigned mode = 0);
int close(int fd);
int fcntl(int fd, int command, int value = 0);
int flock(int fd, int how);
int fstat(int fd, Stat* status);
// `name` in the folder `folder`, not opened (links are not told apart).
int fstatat(int folder, const char* name, Stat* status, int flags);
int unlinkat(int folder, const char* name, int flags);
int fdatasync(int fd);
int fsync(int fd);
int ftruncate(int fd, std::int64_t size);
int isatty(int fd);
ssize_t read(int fd, void* buffer, std::size_t size);
ssize_t write(int fd, const void* buffer, std::size_t size);
ssize_t pread(int fd, void* buffer, std::size_t size, std::int64_t offset);
ssize_t pwrite(int fd, const void* buffer, std::size_t size, std::int64_t offset);

// The errno value of a Win32 error code. Codes with no errno of their own
// keep their number, unless it is one the program tells apart: then EIO.
int ErrnoFromWin32(unsigned long error) noexcept;

}  // namespace murlind::os

#else

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace murlind::os {

using Stat = struct ::stat;
using DeviceId = dev_t;
using FileId = ino_t;
using ::close;
using ::fcntl;
using ::fdatasync;
using ::flock;
using ::fstat;
using ::fstatat;
using ::unlinkat;
using ::fsync;
using ::ftruncate;
using ::isatty;
using ::open;
using ::openat;
using ::pread;
using ::pwrite;
using ::read;
using ::write;

}  // namespace murlind::os

#endif

namespace murlind::os {

// What ends a folder's name in a path: '/', and on Windows '\\' too.
#if defined(_WIN32)
inline constexpr std::string_view kPathSeparators = "/\\";
#else
inline constexpr std::string_view kPathSeparators = "/";
#endif

// The folder of `path`, whose last separator is at `separator`: the root
// keeps its separator ("/", and on Windows "C:\\" and "\\"), any other folder
// loses it.
inline std::string FolderOf(const std::string& path, std::size_t separator) {
#if defined(_WIN32)
  if (separator == 0 || path[separator - 1] == ':') return path.substr(0, separator + 1);
#else
  if (separator == 0) return "/";
#endif
  return path.substr(0, separator);
}

// Zeroed, writable pages straight from the system (mmap, VirtualAlloc), or
// null when there is no room; whole pages are given, so `bytes` is best a
// multiple of PageSize().
void* MapPages(std::size_t bytes) noexcept;
// The pages of `block` (`oldBytes`) as a block of `bytes`, contents kept and
// the pages past them zero; moved by the kernel where it can (mremap), else
// copied. Null when there is no room, `block` then unchanged.
void* RemapPages(void* block, std::size_t oldBytes, std::size_t bytes) noexcept;
void UnmapPages(void* block, std::size_t bytes) noexcept;
// A hint that `block` is reached at random, so large pages pay; may do nothing.
void AdviseHugePages(void* block, std::size_t bytes) noexcept;
std::size_t PageSize() noexcept;
// From the first call on, the heap gives big freed blocks back to the system
// at once, in every thread's arena, rather than keeping them for reuse: a
// load's threads free their scratch there, where nothing reuses it. May do
// nothing where the heap does so already.
void GiveFreedHeapBack() noexcept;

}  // namespace murlind::os
