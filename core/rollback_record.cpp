// SPDX-License-Identifier: GPL-3.0-or-later
// Writing, finding and removing the rollback record beside the phrase file.
#include "core/rollback_record.h"

#include <cerrno>
#include <cstring>

#include "core/file_calls.h"
#include "core/io_error.h"
#include "core/platform/system_calls.h"

namespace murlind::rollback {
namespace {

constexpr std::string_view kMagic = "murlind rollback 1\n";
constexpr std::size_t kFixed = kMagic.size() + 3 * 8 + 8;  // magic, three fields, checksum
constexpr std::size_t kMaxRecord = kFixed + kMaxTail;

// FNV-1a, 64 bits.
std::uint64_t Checksum(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

void PutU64(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint64_t GetU64(std::string_view bytes, std::size_t at) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// A folder that takes no new name: no write permission, or immutable.
bool TakesNoNewFile(int err) { return err == EACCES || err == EPERM; }

// Syncing the folder is needed for the record's name to be durable; a folder
// that may not be opened for reading cannot be synced, and the file system's
// own journal has to do.
void SyncFolder(int folder) {
  if (file_calls::SyncEntries(folder) != 0 && !TakesNoNewFile(errno)) ThrowErrno(errno);
}

}  // namespace

std::string RecordName(std::string_view fileName) {
  std::string name = ".";
  name.append(fileName).append("-rollback");
  return name;
}

std::string Encode(const Record& record) {
  std::string out(kMagic);
  PutU64(out, record.inode);
  PutU64(out, record.start);
  PutU64(out, record.tail.size());
  out += record.tail;
  PutU64(out, Checksum(out));
  return out;
}

std::optional<Record> Decode(std::string_view bytes) {
  if (bytes.size() < kFixed || bytes.substr(0, kMagic.size()) != kMagic) return std::nullopt;
  const std::size_t at = kMagic.size();
  const std::uint64_t tailSize = GetU64(bytes, at + 16);
  if (tailSize > kMaxTail || bytes.size() != kFixed + tailSize) return std::nullopt;
  const std::size_t sumAt = bytes.size() - 8;
  if (GetU64(bytes, sumAt) != Checksum(bytes.substr(0, sumAt))) return std::nullopt;
  Record record;
  record.inode = GetU64(bytes, at);
  record.start = GetU64(bytes, at + 8);
  record.tail.assign(bytes.substr(at + 24, tailSize));
  return record;
}

Found Find(int folder, std::string_view fileName, Record& out) {
  const std::string name = RecordName(fileName);
  const int fd = file_calls::OpenAt(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return Found::kNone;
    ThrowErrno(errno);
  }
  char buf[kMaxRecord + 1];
  std::size_t got = 0;
  int err = 0;
  os::Stat st{};
  if (os::fstat(fd, &st) != 0) {
    err = errno;
  } else if (!S_ISREG(st.st_mode)) {
    err = EACCES;  // not a record of ours, and nothing to be removed
  } else {
    while (got < sizeof buf) {
      const ssize_t n = file_calls::ReadAt(fd, buf + got, sizeof buf - got, static_cast<off_t>(got));
      if (n < 0) err = errno;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
  }
  os::close(fd);
  if (err != 0) ThrowErrno(err);
  std::optional<Record> record = Decode({buf, got});
  if (!record) return Found::kTorn;
  out = std::move(*record);
  return Found::kRecord;
}

bool Write(int folder, std::string_view fileName, const Record& record) {
  const std::string name = RecordName(fileName);
  const std::string bytes = Encode(record);
  const int fd =
      file_calls::OpenAt(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    if (TakesNoNewFile(errno)) return false;
    ThrowErrno(errno);
  }
  int err = 0;
  std::size_t done = 0;
  while (err == 0 && done < bytes.size()) {
    const ssize_t n = file_calls::WriteAt(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0) err = errno;
    if (n == 0) err = EIO;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  if (err == 0 && file_calls::SyncData(fd) != 0) err = errno;
  os::close(fd);  // once synced, a failing close cannot take the record back
  if (err == 0) {
    try {
      SyncFolder(folder);
      return true;
    } catch (const IoError&) {
      file_calls::UnlinkAt(folder, name.c_str());
      throw;
    }
  }
  // A record that is not whole would be read as torn anyway; it goes at once.
  file_calls::UnlinkAt(folder, name.c_str());
  ThrowErrno(err);
}

void Remove(int folder, std::string_view fileName) {
  const std::string name = RecordName(fileName);
  if (file_calls::UnlinkAt(folder, name.c_str()) != 0 && errno != ENOENT) ThrowErrno(errno);
  SyncFolder(folder);
}

}  // namespace murlind::rollback
