// SPDX-License-Identifier: GPL-3.0-or-later
// Windows-1251 <-> UTF-8 for the terminal and for text files, without Qt.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace murlind::cli {

// The character of a Windows-1251 byte. Every byte has one (0x98, which the
// code page leaves free, is U+0098), so bytes survive a round trip.
char32_t Cp1251ToUnicode(unsigned char byte) noexcept;

// The byte of a character, or "?" when Windows-1251 cannot hold it.
unsigned char UnicodeToCp1251(char32_t character) noexcept;

// Appends `bytes` as UTF-8 to `out`.
void AppendUtf8(std::string& out, std::string_view cp1251);

// Appends the Windows-1251 bytes of UTF-8 `text` to `out`; a character the
// code page cannot hold becomes "?". Returns npos, or the offset in `text` of
// the first byte that is not valid UTF-8, having appended the bytes before it.
std::size_t AppendCp1251(std::string& out, std::string_view utf8);

// As AppendCp1251, from `utf8` to `out`, which may lie at or before `utf8`
// in the same buffer (the bytes never grow): `written` gets the number of
// bytes written, also when it stops at an invalid one.
std::size_t DecodeTo(const char* utf8, std::size_t size, char* out, std::size_t& written);

// As AppendCp1251, but each invalid byte becomes "?" too, as a terminal that
// sent it would show it.
void AppendCp1251Lenient(std::string& out, std::string_view utf8);

}  // namespace murlind::cli
