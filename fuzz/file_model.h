// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The phrase file's format as a plain byte-by-byte model, kept apart from the
// program's own reader and writer so that the fuzz targets can check them.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/phrase_memory.h"

namespace murlind::fuzz {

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

// The file's bytes after `phrase` is learned into a file holding `file`.
inline void Append(std::string& file, std::string_view phrase) {
  const std::size_t from = file.size() > 128 ? file.size() - 128 : 0;
  const std::size_t z = file.find(kCtrlZ, from);
  if (z != std::string::npos) file.resize(z);
  file += phrase;
  file += "\r\n";
}

// The phrases in memory, oldest first, the greeting left out.
inline std::vector<std::string> Phrases(const PhraseMemory& memory) {
  std::vector<std::string> texts;
  for (NodeIndex i = 1; i < memory.size(); ++i) texts.emplace_back(memory.text(i));
  return texts;
}

}  // namespace murlind::fuzz

// A broken promise: say which, then crash so that libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                              \
  do {                                                                     \
    if (!(condition)) {                                                    \
      std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                        \
    }                                                                      \
  } while (0)
