// SPDX-License-Identifier: GPL-3.0-or-later
// The escape of phrases that a text line cannot carry as they are.
#include "cli/line_escape.h"

#include <cstring>

#include "core/input_rule.h"

namespace murlind::cli {

bool NeedsEscape(std::string_view phrase) noexcept {
  // An unescaped phrase that began with the mark would be decoded as an escaped one; an empty
  // phrase becomes the bare mark, which decodes back to nothing.
  if (phrase.empty() || phrase.starts_with(kEscapeMark)) return true;
  for (char c : phrase)
    if (!KeptAsTyped(c)) return true;  // learn would change it as typing
  return false;
}

void AppendExportLine(std::string& out, std::string_view phrase) {
  if (!NeedsEscape(phrase)) {
    out.append(phrase);
    return;
  }
  out.append(kEscapeMark);
  for (char c : phrase) {
    switch (c) {
      case '\\': out.append("\\\\"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\0': out.append("\\0"); break;
      default: out.push_back(c);
    }
  }
}

// `writable` may be the line's own bytes: the mark is skipped and each escape shrinks from two
// bytes to one, so writing stays behind reading.
bool DecodeExportLine(std::string_view& line, char* writable) {
  if (!line.starts_with(kEscapeMark)) return true;
  char* out = writable;
  for (std::size_t i = kEscapeMark.size(); i < line.size(); ++i) {
    char c = line[i];
    if (c == '\\') {
      // Steps onto the escape's letter; a backslash ending the line has none.
      if (++i == line.size()) return false;
      switch (line[i]) {
        case '\\': c = '\\'; break;
        case 'n': c = '\n'; break;
        case 'r': c = '\r'; break;
        case '0': c = '\0'; break;
        default: return false;
      }
    }
    *out++ = c;
  }
  // On failure `line` keeps its old view, though bytes at `writable` may already be overwritten.
  line = std::string_view(writable, static_cast<std::size_t>(out - writable));
  return true;
}

}  // namespace murlind::cli
