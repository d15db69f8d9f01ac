// SPDX-License-Identifier: GPL-3.0-or-later
// Opening and closing the phrase file's folder.
#include "core/phrase_folder.h"

#include <cerrno>
#include <utility>

#include "core/platform/system_calls.h"
#include "core/retry_interrupted.h"

namespace murlind {

namespace {
// O_PATH needs no read permission on the folder, only the right to enter it,
// which is all that opening a file inside takes.
#if defined(O_PATH)
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
}  // namespace

PhraseFolder::PhraseFolder(const std::string& path, Links links) : links_(links) {
  fd_ = RetryInterrupted([&] { return os::open(path.c_str(), kFolderFlags); });
  if (fd_ < 0) error_ = errno;
}

PhraseFolder::PhraseFolder(PhraseFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(std::exchange(other.error_, EBADF)), links_(other.links_) {}

PhraseFolder& PhraseFolder::operator=(PhraseFolder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) os::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    error_ = std::exchange(other.error_, EBADF);
    links_ = other.links_;
  }
  return *this;
}

PhraseFolder::~PhraseFolder() {
  if (fd_ >= 0) os::close(fd_);
}

std::pair<PhraseFolder, std::string> OpenFolderOf(const std::string& path, Links links) {
  const auto slash = path.find_last_of(os::kPathSeparators);
  if (slash == std::string::npos) return {PhraseFolder(".", links), path};
  return {PhraseFolder(os::FolderOf(path, slash), links), path.substr(slash + 1)};
}

}  // namespace murlind
