// SPDX-License-Identifier: GPL-3.0-or-later
// The phrases a memory holds, as a list a test can compare.
#pragma once

#include <string>
#include <vector>

#include "core/phrase_memory.h"

namespace murlind::testing {

// The phrases oldest first, the greeting left out.
inline std::vector<std::string> Phrases(const PhraseMemory& memory) {
  std::vector<std::string> texts;
  for (NodeIndex i = 1; i < memory.size(); ++i) texts.emplace_back(memory.text(i));
  return texts;
}

}  // namespace murlind::testing
