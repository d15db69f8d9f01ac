// SPDX-License-Identifier: GPL-3.0-or-later
// The phrase file's format and the one-line input rule as a plain byte-by-byte model.
#pragma once

// Kept apart from the program's own reader, writer and rule, so that the
// differential test, the fuzz targets and the fault checks can check them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace murlind::model {

inline constexpr char kCtrlZ = 26;

// The phrases the reading rules find in `bytes`, oldest first.
inline std::vector<std::string> ReadPhrases(std::string_view bytes) {
  std::vector<std::string> phrases;
  std::string line;
  bool pending = false;  // bytes since the last line end
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == kCtrlZ) break;
    if (c == '\r') {
      phrases.push_back(line);
      line.clear();
      pending = false;
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      continue;
    }
    line += c;
    pending = true;
  }
  if (pending) phrases.push_back(line);
  return phrases;
}

// The file's bytes after `phrase` is learned into a file holding `file`: a
// Ctrl-Z in the last 128 bytes is cut off first, then the line and CR LF go
// at the end.
inline void Append(std::string& file, std::string_view phrase) {
  const std::size_t from = file.size() > 128 ? file.size() - 128 : 0;
  const std::size_t z = file.find(kCtrlZ, from);
  if (z != std::string::npos) file.resize(z);
  file += phrase;
  file += "\r\n";
}

// What an exchange makes of typed text: CR LF, CR and LF each one space, a Ctrl-Z "?".
inline std::string OneLine(std::string_view typed) {
  std::string line;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    if (typed.substr(i, 2) == "\r\n") {
      line += ' ';
      ++i;
    } else if (typed[i] == '\r' || typed[i] == '\n') {
      line += ' ';
    } else {
      // Ctrl-Z shows as a question mark, the other control bytes but the tab as spaces.
      const bool control = static_cast<unsigned char>(typed[i]) < 0x20 && typed[i] != '\t';
      line += typed[i] == kCtrlZ ? '?' : control ? ' ' : typed[i];
    }
  }
  return line;
}

}  // namespace murlind::model
