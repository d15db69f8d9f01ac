// SPDX-License-Identifier: GPL-3.0-or-later
// Line breaks and Ctrl-Z made harmless, as the edit box makes them.
#include "cli/typed_text.h"

#include <cstring>

namespace murlind::cli {

std::size_t MakeTyped(char* text, std::size_t size) noexcept {
  // Nearly every line holds neither: three quick scans say so.
  if (!std::memchr(text, '\r', size) && !std::memchr(text, '\n', size) && !std::memchr(text, 26, size)) return size;
  std::size_t out = 0;
  for (std::size_t i = 0; i < size; ++i) {
    char c = text[i];
    if (c == '\r') {
      if (i + 1 < size && text[i + 1] == '\n') ++i;
      c = ' ';
    } else if (c == '\n') {
      c = ' ';
    } else if (c == 26) {
      c = '?';
    }
    text[out++] = c;
  }
  return out;
}

}  // namespace murlind::cli
