// SPDX-License-Identifier: GPL-3.0-or-later
// Error texts, numbers and the learn summary as the user reads them.
#include "cli/user_text.h"

#include "cli/localization.h"
#include "cli/utf8_cp1251.h"
#include "core/io_error.h"

namespace murlind::cli {

std::string WithFullStop(std::string_view message) {
  if (message.empty()) return std::string(message);
  // The last character starts at the last byte that is not a UTF-8 continuation.
  std::size_t last = message.size() - 1;
  while (last > 0 && (static_cast<unsigned char>(message[last]) & 0xC0) == 0x80) --last;
  std::string byte;
  AppendCp1251Lenient(byte, message.substr(last));
  std::string result(message);
  if (!byte.empty() && static_cast<unsigned char>(byte.back()) > static_cast<unsigned char>('.')) result += '.';
  return result;
}

std::string GroupDigits(std::uint64_t number) {
  // TRANSLATORS: what stands between groups of three digits, as in 812,345.
  const std::string separator = _(",");
  const std::string digits = std::to_string(number);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += separator;
    grouped += digits[i];
  }
  return grouped;
}

std::string LearnSummary(std::uint64_t learned, std::uint64_t known) {
  return Formatted(TranslatedPlural("learned %s new phrase", "learned %s new phrases", learned), {GroupDigits(learned)}) +
         Formatted(TranslatedPlural(", %s already known", ", %s already known", known), {GroupDigits(known)});
}

std::string IoErrorText(int code) {
  switch (code) {
    case io_code::kFileNotFound: return _("File not found");
    case io_code::kPathNotFound: return _("Invalid filename");
    case io_code::kTooManyOpenFiles: return _("Too many open files");
    case io_code::kAccessDenied: return _("File access denied");
    case io_code::kReadBeyondEnd: return _("Read beyond end of file");
    case io_code::kDiskWrite: return _("Disk full");
    case io_code::kInvalidNumericInput: return _("Invalid numeric input");
    default: return Formatted(_("I/O error %s"), {std::to_string(code)});
  }
}

}  // namespace murlind::cli
