// SPDX-License-Identifier: GPL-3.0-or-later
// The program's file and memory calls made of Win32: CreateFileW, LockFileEx, FlushFileBuffers, VirtualAlloc.
#include "core/platform/system_calls.h"

#include <windows.h>

#include <cassert>
#include <climits>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "core/platform/wide_text.h"

namespace murlind::os {
namespace {

// An open descriptor: its handle, the offset read() and write() go on
// from, and for a folder its full path, which openat() puts in front of a
// name (the folder is held without delete sharing, so that path stays its
// own while it is open). Every file access names its offset, so Windows'
// own file pointer, which pread() from several threads would race on, is
// never used.
struct Entry {
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool folder = false;
  bool locked = false;
  int flags = 0;
  std::int64_t offset = 0;
  std::wstring path;
};

std::mutex tableMutex;
std::vector<Entry> table;  // index = descriptor; 0..2 stand for the standard handles

int Fail(DWORD error) {
  errno = ErrnoFromWin32(error);
  return -1;
}

int FailErrno(int errnum) {
  errno = errnum;
  return -1;
}

// A copy of the descriptor's entry, or false (errno EBADF) when it is not open.
bool Find(int fd, Entry& out) {
  if (fd >= 0 && fd <= 2) {
    static const DWORD kStd[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    out = Entry{};
    out.handle = ::GetStdHandle(kStd[fd]);
    if (out.handle != nullptr && out.handle != INVALID_HANDLE_VALUE) return true;
  } else {
    std::lock_guard lock(tableMutex);
    if (fd > 2 && static_cast<std::size_t>(fd) < table.size() && table[static_cast<std::size_t>(fd)].handle != INVALID_HANDLE_VALUE) {
      out = table[static_cast<std::size_t>(fd)];
      return true;
    }
  }
  errno = EBADF;
  return false;
}

int Add(Entry entry) {
  std::lock_guard lock(tableMutex);
  if (table.size() < 3) table.resize(3);
  for (std::size_t fd = 3; fd < table.size(); ++fd)
    if (table[fd].handle == INVALID_HANDLE_VALUE) {
      table[fd] = std::move(entry);
      return static_cast<int>(fd);
    }
  if (table.size() >= INT_MAX) return FailErrno(EMFILE);
  table.push_back(std::move(entry));
  return static_cast<int>(table.size() - 1);
}

void Advance(int fd, ssize_t by) {
  std::lock_guard lock(tableMutex);
  table[static_cast<std::size_t>(fd)].offset += by;
}

void SetLocked(int fd, bool locked) {
  std::lock_guard lock(tableMutex);
  table[static_cast<std::size_t>(fd)].locked = locked;
}

std::wstring FullPath(const std::wstring& path) {
  const DWORD n = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  const DWORD got = ::GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
  full.resize(got < n ? got : 0);
  return full.empty() ? path : full;
}

int OpenFolder(const std::wstring& path) {
  const HANDLE h = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Fail(::GetLastError());
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(h, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ::CloseHandle(h);
    return FailErrno(ENOTDIR);
  }
  Entry entry;
  entry.handle = h;
  entry.folder = true;
  entry.path = FullPath(path);
  return Add(std::move(entry));
}

DWORD Disposition(int flags) {
  if ((flags & O_CREAT) && (flags & O_EXCL)) return CREATE_NEW;
  if ((flags & O_CREAT) && (flags & O_TRUNC)) return CREATE_ALWAYS;
  if (flags & O_CREAT) return OPEN_ALWAYS;
  if (flags & O_TRUNC) return TRUNCATE_EXISTING;
  return OPEN_EXISTING;
}

int OpenFile(const std::wstring& path, int flags) {
  const int access = flags & (O_RDONLY | O_WRONLY | O_RDWR);
  const DWORD desired = access == O_RDWR ? GENERIC_READ | GENERIC_WRITE : access == O_WRONLY ? GENERIC_WRITE : GENERIC_READ;
  // Shared for reading and writing, never for deleting or renaming: who
  // may read or change the bytes is decided by flock() (LockFileEx), which
  // other programs must respect too, and which waits and fails the same way
  // as on Linux. A program that opened the file without sharing it makes
  // this fail with a sharing violation.
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  // O_NOFOLLOW: the link itself is opened, and refused as Linux refuses it.
  const DWORD attributes = FILE_ATTRIBUTE_NORMAL | ((flags & O_NOFOLLOW) ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  const HANDLE h = ::CreateFileW(path.c_str(), desired, share, nullptr, Disposition(flags), attributes, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Fail(::GetLastError());
  BY_HANDLE_FILE_INFORMATION info{};
  if ((flags & O_NOFOLLOW) && ::GetFileInformationByHandle(h, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    ::CloseHandle(h);
    return FailErrno(ELOOP);
  }
  Entry entry;
  entry.handle = h;
  entry.flags = flags;
  return Add(std::move(entry));
}

OVERLAPPED At(std::int64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset));
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  return at;
}

// A FILETIME count (100 ns since 1601) as seconds and nanoseconds.
timespec TimeOf(LARGE_INTEGER ticks) {
  timespec t{};
  t.tv_sec = static_cast<time_t>(ticks.QuadPart / 10000000 - 11644473600LL);
  t.tv_nsec = static_cast<long>(ticks.QuadPart % 10000000 * 100);
  return t;
}

DWORD Chunk(std::size_t size) { return size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size); }

ssize_t ReadHandle(HANDLE h, void* buffer, std::size_t size, OVERLAPPED* at) {
  DWORD got = 0;
  if (::ReadFile(h, buffer, Chunk(size), &got, at)) return static_cast<ssize_t>(got);
  const DWORD error = ::GetLastError();
  // The writing end of a pipe closed, or a read at or past the end: no more bytes.
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
  return Fail(error);
}

// A console takes UTF-16 whatever its code page: the UTF-8 bytes are
// converted, so Cyrillic shows right in any console.
ssize_t WriteConsoleText(HANDLE h, const void* buffer, std::size_t size) {
  const std::wstring wide = WideFromUtf8(std::string_view(static_cast<const char*>(buffer), size));
  DWORD written = 0;
  for (std::size_t done = 0; done < wide.size(); done += written)
    if (!::WriteConsoleW(h, wide.data() + done, Chunk(wide.size() - done), &written, nullptr))
      return Fail(::GetLastError());
  return static_cast<ssize_t>(size);
}

}  // namespace

int ErrnoFromWin32(unsigned long error) noexcept {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: return ENOENT;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE: return EACCES;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EWOULDBLOCK;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL: return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_IO_DEVICE:
    case ERROR_CRC:
    case ERROR_READ_FAULT: return EIO;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA: return EPIPE;
    case ERROR_OPERATION_ABORTED: return EINTR;
    default: break;
  }
  // errno values the program acts on must not arrive under a Win32 number.
  switch (error) {
    case EPERM: case ENOENT: case EINTR: case EIO: case EAGAIN: case EACCES: case EEXIST:
    case ENOTDIR: case EISDIR: case ENFILE: case EMFILE: case ENOSPC: case EROFS: case EPIPE:
    case EWOULDBLOCK: return EIO;
    default: return error > INT_MAX ? EIO : static_cast<int>(error);
  }
}

int open(const char* path, int flags, unsigned) {
  const std::wstring wide = WideFromUtf8(path);
  return (flags & O_DIRECTORY) ? OpenFolder(wide) : OpenFile(wide, flags);
}

// The path of `name` in the folder `folder` (AT_FDCWD: the current folder),
// or empty (errno set).
std::wstring PathIn(int folder, const char* name) {
  if (folder == AT_FDCWD) return WideFromUtf8(name);
  Entry dir;
  if (!Find(folder, dir)) return {};
  if (!dir.folder) {
    errno = ENOTDIR;
    return {};
  }
  std::wstring path = dir.path;
  if (std::strcmp(name, ".") != 0) {
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
    path += WideFromUtf8(name);
  }
  return path;
}

// The mode is not used: a new file takes its folder's access rules.
int openat(int folder, const char* name, int flags, unsigned) {
  const std::wstring path = PathIn(folder, name);
  if (path.empty()) return -1;
  return (flags & O_DIRECTORY) ? OpenFolder(path) : OpenFile(path, flags);
}

int close(int fd) {
  Entry entry;
  {
    std::lock_guard lock(tableMutex);
    if (fd <= 2 || static_cast<std::size_t>(fd) >= table.size() || table[static_cast<std::size_t>(fd)].handle == INVALID_HANDLE_VALUE)
      return FailErrno(EBADF);
    entry = std::exchange(table[static_cast<std::size_t>(fd)], Entry{});
  }
  if (entry.locked) {
    OVERLAPPED whole{};
    ::UnlockFileEx(entry.handle, 0, MAXDWORD, MAXDWORD, &whole);
  }
  return ::CloseHandle(entry.handle) ? 0 : Fail(::GetLastError());
}

int fcntl(int fd, int command, int) {
  Entry entry;
  if (!Find(fd, entry)) return -1;
  if (command == F_GETFL) return entry.flags;
  if (command == F_SETFL) return 0;  // handles never block on files, and have no other state
  return FailErrno(EINVAL);
}

int flock(int fd, int how) {
  Entry entry;
  if (!Find(fd, entry) || fd <= 2) return fd <= 2 ? FailErrno(EBADF) : -1;
  OVERLAPPED whole{};
  if (how & LOCK_UN) {
    if (!::UnlockFileEx(entry.handle, 0, MAXDWORD, MAXDWORD, &whole)) return Fail(::GetLastError());
    SetLocked(fd, false);
    return 0;
  }
  DWORD mode = (how & LOCK_EX) ? LOCKFILE_EXCLUSIVE_LOCK : 0;
  if (how & LOCK_NB) mode |= LOCKFILE_FAIL_IMMEDIATELY;
  if (!::LockFileEx(entry.handle, mode, 0, MAXDWORD, MAXDWORD, &whole)) return Fail(::GetLastError());
  SetLocked(fd, true);
  return 0;
}

int fstat(int fd, Stat* status) {
  assert(status);
  Entry entry;
  if (!Find(fd, entry)) return -1;
  *status = Stat{};
  const DWORD type = ::GetFileType(entry.handle);
  if (type == FILE_TYPE_CHAR) {
    status->st_mode = _S_IFCHR;
    return 0;
  }
  if (type == FILE_TYPE_PIPE) {
    status->st_mode = _S_IFIFO;
    return 0;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(entry.handle, &info)) return Fail(::GetLastError());
  status->st_mode = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? _S_IFDIR : _S_IFREG;
  status->st_size = static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
  status->st_nlink = info.nNumberOfLinks;
  status->st_dev = info.dwVolumeSerialNumber;
  status->st_ino = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  FILE_BASIC_INFO basic{};
  if (::GetFileInformationByHandleEx(entry.handle, FileBasicInfo, &basic, sizeof basic)) {
    status->st_mtim = TimeOf(basic.LastWriteTime);
    status->st_ctim = TimeOf(basic.ChangeTime);
  }
  return 0;
}

int fstatat(int folder, const char* name, Stat* status, int) {
  assert(status);
  const std::wstring path = PathIn(folder, name);
  if (path.empty()) return -1;
  // Opened for its attributes alone, which no share mode or lock refuses.
  const HANDLE h = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Fail(::GetLastError());
  Entry entry;
  entry.handle = h;
  const int fd = Add(std::move(entry));
  if (fd < 0) {
    ::CloseHandle(h);
    return -1;
  }
  const int result = fstat(fd, status);
  const int saved = errno;
  close(fd);
  errno = saved;
  return result;
}

int unlinkat(int folder, const char* name, int) {
  const std::wstring path = PathIn(folder, name);
  if (path.empty()) return -1;
  return ::DeleteFileW(path.c_str()) ? 0 : Fail(::GetLastError());
}

int fdatasync(int fd) { return fsync(fd); }

int fsync(int fd) {
  Entry entry;
  if (!Find(fd, entry)) return -1;
  return ::FlushFileBuffers(entry.handle) ? 0 : Fail(::GetLastError());
}

int ftruncate(int fd, std::int64_t size) {
  Entry entry;
  if (!Find(fd, entry)) return -1;
  if (size < 0) return FailErrno(EINVAL);
  // The end of file is set where it should be, not at Windows' file pointer.
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = size;
  return ::SetFileInformationByHandle(entry.handle, FileEndOfFileInfo, &end, sizeof end) ? 0 : Fail(::GetLastError());
}

int isatty(int fd) {
  Entry entry;
  DWORD mode = 0;
  return Find(fd, entry) && ::GetConsoleMode(entry.handle, &mode) ? 1 : 0;
}

ssize_t read(int fd, void* buffer, std::size_t size) {
  Entry entry;
  if (!Find(fd, entry)) return -1;
  // The standard handles may be pipes or a console, which have no offsets.
  if (fd <= 2) return ReadHandle(entry.handle, buffer, size, nullptr);
  OVERLAPPED at = At(entry.offset);
  const ssize_t n = ReadHandle(entry.handle, buffer, size, &at);
  if (n > 0) Advance(fd, n);
  return n;
}

ssize_t write(int fd, const void* buffer, std::size_t size) {
  Entry entry;
  if (!Find(fd, entry)) return -1;
  if (fd <= 2 && isatty(fd)) return WriteConsoleText(entry.handle, buffer, size);
  OVERLAPPED at = At(entry.offset);
  DWORD written = 0;
  if (!::WriteFile(entry.handle, buffer, Chunk(size), &written, fd <= 2 ? nullptr : &at)) return Fail(::GetLastError());
  if (fd > 2) Advance(fd, static_cast<ssize_t>(written));
  return static_cast<ssize_t>(written);
}

ssize_t pread(int fd, void* buffer, std::size_t size, std::int64_t offset) {
  Entry entry;
  if (!Find(fd, entry)) return -1;
  if (offset < 0) return FailErrno(EINVAL);
  OVERLAPPED at = At(offset);
  return ReadHandle(entry.handle, buffer, size, &at);
}

ssize_t pwrite(int fd, const void* buffer, std::size_t size, std::int64_t offset) {
  Entry entry;
  if (!Find(fd, entry)) return -1;
  if (offset < 0) return FailErrno(EINVAL);
  OVERLAPPED at = At(offset);
  DWORD written = 0;
  if (!::WriteFile(entry.handle, buffer, Chunk(size), &written, &at)) return Fail(::GetLastError());
  return static_cast<ssize_t>(written);
}

void* MapPages(std::size_t bytes) noexcept {
  return ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void* RemapPages(void* block, std::size_t oldBytes, std::size_t bytes) noexcept {
  void* grown = MapPages(bytes);
  if (!grown) return nullptr;
  std::memcpy(grown, block, oldBytes < bytes ? oldBytes : bytes);
  UnmapPages(block, oldBytes);
  return grown;
}

void UnmapPages(void* block, std::size_t) noexcept {
  if (block) ::VirtualFree(block, 0, MEM_RELEASE);
}

void AdviseHugePages(void*, std::size_t) noexcept {}

// The Windows heap decommits big freed blocks by itself.
void GiveFreedHeapBack() noexcept {}

std::size_t PageSize() noexcept {
  static const std::size_t page = [] {
    SYSTEM_INFO info{};
    ::GetSystemInfo(&info);
    return static_cast<std::size_t>(info.dwPageSize);
  }();
  return page;
}

}  // namespace murlind::os
