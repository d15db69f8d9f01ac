// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string_view>

namespace murlind {

// A Windows-1251 string made at compile time from a UTF-8 literal, so that the
// program's own Russian texts stay readable in the source. Only ASCII and the
// Russian letters are accepted; anything else does not compile.
template <std::size_t N>
struct Cp1251Text {
  char data[N]{};
  std::size_t size = 0;

  consteval Cp1251Text(const char (&utf8)[N]) {
    for (std::size_t i = 0; i + 1 < N;) {
      auto b = static_cast<unsigned char>(utf8[i]);
      if (b < 0x80) {
        data[size++] = static_cast<char>(b);
        ++i;
        continue;
      }
      if ((b & 0xE0) != 0xC0 || i + 2 >= N) throw "only ASCII and Russian letters";
      unsigned cp = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
      i += 2;
      if (cp >= 0x410 && cp <= 0x44F)
        data[size++] = static_cast<char>(0xC0 + (cp - 0x410));
      else if (cp == 0x401)
        data[size++] = static_cast<char>(0xA8);  // Ё
      else if (cp == 0x451)
        data[size++] = static_cast<char>(0xB8);  // ё
      else
        throw "only ASCII and Russian letters";
    }
  }

  constexpr std::string_view view() const { return {data, size}; }
  constexpr operator std::string_view() const { return view(); }
};

}  // namespace murlind
