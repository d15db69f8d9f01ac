// SPDX-License-Identifier: GPL-3.0-or-later
// Text converted by the C library's iconv, an outside yardstick for the
// program's own converter.
#pragma once

#include <iconv.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

namespace murlind::testing {

// `text` converted from `from` to `to`, or none when iconv refuses it.
inline std::optional<std::string> Iconv(const char* from, const char* to, std::string_view text) {
  iconv_t cd = ::iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out(text.size() * 4 + 8, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* o = out.data();
  std::size_t outLeft = out.size();
  const std::size_t rc = ::iconv(cd, &in, &inLeft, &o, &outLeft);
  ::iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1)) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

inline std::string ToCp1251(std::string_view utf8) { return Iconv("UTF-8", "WINDOWS-1251", utf8).value(); }
inline std::string FromCp1251(std::string_view cp1251) { return Iconv("WINDOWS-1251", "UTF-8", cp1251).value(); }

}  // namespace murlind::testing
