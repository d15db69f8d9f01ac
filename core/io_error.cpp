// SPDX-License-Identifier: GPL-3.0-or-later
// Messages of the I/O codes, and the codes of errno values.
#include "core/io_error.h"

#include <cerrno>

namespace murlind {

IoError::IoError(int code) : std::runtime_error(IoErrorMessage(code)), code_(code) {}

std::string IoErrorMessage(int code) {
  switch (code) {
    case io_code::kFileNotFound: return "File not found";
    case io_code::kPathNotFound: return "Invalid filename";
    case io_code::kTooManyOpenFiles: return "Too many open files";
    case io_code::kAccessDenied: return "File access denied";
    case io_code::kReadBeyondEnd: return "Read beyond end of file";
    case io_code::kDiskWrite: return "Disk full";
    case io_code::kInvalidNumericInput: return "Invalid numeric input";
    default: return "I/O error " + std::to_string(code);
  }
}

int IoCodeFromErrno(int errnum) noexcept {
  switch (errnum) {
    case ENOENT: return io_code::kFileNotFound;
    case ENOTDIR: return io_code::kPathNotFound;
    case EMFILE:
    case ENFILE: return io_code::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return io_code::kAccessDenied;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return io_code::kDiskFull;
#if defined(_WIN32)
    // Windows refuses a file another program holds at once (its share modes
    // and byte-range locks), where Linux would have blocked.
    case EWOULDBLOCK: return io_code::kSharingViolation;
#endif
    case EIO: return io_code::kDeviceError;
    default: return errnum;
  }
}

void ThrowErrno(int errnum) { throw IoError(IoCodeFromErrno(errnum)); }

}  // namespace murlind
