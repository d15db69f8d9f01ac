// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a test checks after a fault: the error that came out, and what the
// memory and the file hold afterwards.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/io_error.h"
#include "core/phrase_memory.h"
#include "tests/support/phrases.h"

namespace murlind::testing {

struct Caught {
  int code;
  std::string message;
};

// The IoError that `operation` threw, or none.
inline std::optional<Caught> IoErrorOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const IoError& e) {
    return Caught{e.code(), e.what()};
  }
  return std::nullopt;
}

// The phrases a fresh copy of the program finds in the file.
inline std::vector<std::string> PhrasesOnDisk(const std::string& path) {
  PhraseMemory fresh(path);
  fresh.LoadPhrases();
  return Phrases(fresh);
}

}  // namespace murlind::testing
