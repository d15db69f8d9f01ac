// SPDX-License-Identifier: GPL-3.0-or-later
// Error texts, numbers and the learn summary as the user reads them.
#include "cli/user_text.h"

#include "cli/utf8_cp1251.h"

namespace murlind::cli {
namespace {

enum class Plural { kOne, kFew, kMany };

// Russian nouns take one of three forms after a number: 1 фраза, 2 фразы, 5 фраз.
Plural PluralOf(std::uint64_t n) {
  const std::uint64_t tens = n % 100, ones = n % 10;
  if (ones == 1 && tens != 11) return Plural::kOne;
  if (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14)) return Plural::kFew;
  return Plural::kMany;
}

}  // namespace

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
  const std::string digits = std::to_string(number);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ' ';
    grouped += digits[i];
  }
  return grouped;
}

std::string LearnSummary(std::uint64_t learned, std::uint64_t known) {
  std::string text;
  switch (PluralOf(learned)) {
    case Plural::kOne: text = "выучена " + GroupDigits(learned) + " новая фраза"; break;
    case Plural::kFew: text = "выучены " + GroupDigits(learned) + " новые фразы"; break;
    case Plural::kMany: text = "выучено " + GroupDigits(learned) + " новых фраз"; break;
  }
  text += ", " + GroupDigits(known) + (PluralOf(known) == Plural::kOne ? " уже известна" : " уже известны");
  return text;
}

}  // namespace murlind::cli
