// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/io_error.h"

#include <cerrno>

namespace murlind {

IoError::IoError(int code) : std::runtime_error(IoErrorMessage(code)), code_(code) {}

std::string IoErrorMessage(int code) {
  switch (code) {
    case 2: return "File not found";
    case 3: return "Invalid filename";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 100: return "Read beyond end of file";
    case 101: return "Disk full";
    case 106: return "Invalid numeric input";
    default: return "I/O error " + std::to_string(code);
  }
}

int IoCodeFromErrno(int errnum) noexcept {
  switch (errnum) {
    case ENOENT: return io_code::kFileNotFound;
    case ENOTDIR: return io_code::kInvalidFilename;
    case EMFILE:
    case ENFILE: return io_code::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return io_code::kAccessDenied;
    case ENOSPC:
    case EDQUOT: return io_code::kDiskFull;
    case EIO: return io_code::kDeviceError;
    default: return errnum;
  }
}

void ThrowErrno(int errnum) { throw IoError(IoCodeFromErrno(errnum)); }

}  // namespace murlind
