// SPDX-License-Identifier: GPL-3.0-or-later
// The rule that makes any typed or pasted text one line of the phrase file.
#include "core/input_rule.h"

#include <cstring>

#include "core/phrase_file.h"

namespace murlind {

std::string OneLineInput(std::string_view text) {
  std::string line(text);
  line.resize(MakeOneLine(line.data(), line.size()));
  return line;
}

std::size_t MakeOneLine(char* text, std::size_t size) noexcept {
  // Nearly every line holds none of them: three quick scans say so.
  if (!std::memchr(text, '\r', size) && !std::memchr(text, '\n', size) && !std::memchr(text, phrase_file::kCtrlZ, size))
    return size;
  std::size_t out = 0;
  for (std::size_t i = 0; i < size; ++i) {
    char c = text[i];
    if (c == '\r') {
      if (i + 1 < size && text[i + 1] == '\n') ++i;
      c = ' ';
    } else if (c == '\n') {
      c = ' ';
    } else if (c == phrase_file::kCtrlZ) {
      c = '?';
    }
    text[out++] = c;
  }
  return out;
}

}  // namespace murlind
