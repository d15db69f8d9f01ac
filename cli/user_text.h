// SPDX-License-Identifier: GPL-3.0-or-later
// The texts murlind-cli writes for its user, in UTF-8 and in the user's language.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace murlind::cli {

// `message` with a full stop added when it is not empty and its last
// character, as a Windows-1251 byte, sorts after "." ("File not found" gains
// one, "Готово!" does not), as the window's error box shows it.
std::string WithFullStop(std::string_view message);

// 812345 as "812,345" in English, "812 345" in Russian.
std::string GroupDigits(std::uint64_t number);

// "learned 812,345 new phrases, 187,655 already known", in the user's
// language and in the form each number takes.
std::string LearnSummary(std::uint64_t learned, std::uint64_t known);

// The message of an I/O code (the window's "File not found", "I/O error 32"),
// in the user's language.
std::string IoErrorText(int code);

}  // namespace murlind::cli
