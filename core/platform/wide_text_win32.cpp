// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8 <-> UTF-16 with the system's converter.
#include "core/platform/wide_text.h"

#include <windows.h>

#include <climits>
#include <new>

namespace murlind::os {

// Both converters call the system twice, first without a buffer to learn the length, then to fill
// a string of exactly that length; passing the input's size means no terminator is needed or
// counted.
std::wstring WideFromUtf8(std::string_view utf8) {
  // The system call rejects a length of 0, so empty input must return before it.
  if (utf8.empty()) return {};
  if (utf8.size() > INT_MAX) throw std::bad_alloc();
  const int size = static_cast<int>(utf8.size());
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), n);
  return wide;
}

std::string Utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  // One UTF-16 unit gives at most 3 UTF-8 bytes (a surrogate pair gives 4 for two), so this bound
  // keeps the byte count within int as well.
  if (wide.size() > INT_MAX / 3) throw std::bad_alloc();
  const int size = static_cast<int>(wide.size());
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), n, nullptr, nullptr);
  return utf8;
}

}  // namespace murlind::os
