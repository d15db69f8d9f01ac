// SPDX-License-Identifier: GPL-3.0-or-later
// The texts murlind-cli writes for its user, in UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace murlind::cli {

// `message` with a full stop added when it is not empty and its last
// character, as a Windows-1251 byte, sorts after "." ("File not found" gains
// one, "Готово!" does not), as the window's error box shows it.
std::string WithFullStop(std::string_view message);

// 812345 as "812 345".
std::string GroupDigits(std::uint64_t number);

// "выучено 812 345 новых фраз, 187 655 уже известны", in the right number.
std::string LearnSummary(std::uint64_t learned, std::uint64_t known);

}  // namespace murlind::cli
