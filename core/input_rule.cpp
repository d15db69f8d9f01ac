// SPDX-License-Identifier: GPL-3.0-or-later
// The rule that makes any typed or pasted text one line of the phrase file.
#include "core/input_rule.h"

#include "core/phrase_file.h"

namespace murlind {

std::string OneLineInput(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      line += ' ';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      line += ' ';
    } else if (c == phrase_file::kCtrlZ) {
      line += '?';
    } else {
      line += c;
    }
  }
  return line;
}

}  // namespace murlind
