// SPDX-License-Identifier: GPL-3.0-or-later
// The I/O error of a phrase-file operation: its code and the message the user sees.
#pragma once

#include <stdexcept>
#include <string>

namespace murlind {

// The codes the user sees for phrase-file failures; they keep the numbering
// of the system and runtime the program's users have always been shown.
namespace io_code {
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;  // shown as "Invalid filename"
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kSharingViolation = 32;  // another running copy holds the file
inline constexpr int kReadBeyondEnd = 100;
inline constexpr int kDiskWrite = 101;  // shown as "Disk full"
inline constexpr int kInvalidNumericInput = 106;
// ENOSPC/EDQUOT and EIO have no code of the runtime's own; they carry that
// system's ERROR_DISK_FULL (112) and ERROR_IO_DEVICE (1117) instead.
inline constexpr int kDiskFull = 112;
inline constexpr int kDeviceError = 1117;
}  // namespace io_code

// An I/O error on the phrase file: carries the code and its message.
class IoError : public std::runtime_error {
 public:
  explicit IoError(int code);
  int code() const noexcept { return code_; }

 private:
  int code_;
};

// "File not found", "Disk full", ... or "I/O error %d" for codes outside the table.
std::string IoErrorMessage(int code);

// Maps an errno value to the code shown to the user.
int IoCodeFromErrno(int errnum) noexcept;

// Throws the IoError for errno value `errnum`.
[[noreturn]] void ThrowErrno(int errnum);

}  // namespace murlind
