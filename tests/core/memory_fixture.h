// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/phrase_memory.h"
#include "tests/support/temp_folder.h"

namespace murlind::testing {

// A phrase memory on its own phrase file in a fresh folder on a tmpfs, where
// fdatasync is cheap.
class MemoryTest : public ::testing::Test {
 protected:
  MemoryTest() : folder_("/dev/shm"), path_(folder_.File("fraz.fra")), memory_(path_) {}

  void LoadFrom(std::string_view fileBytes) {
    WriteFile(path_, fileBytes);
    memory_.LoadPhrases();
  }
  std::string FileBytes() const { return ReadFile(path_); }

  // The texts from head to the greeting, as the list is walked.
  std::vector<std::string> List() const {
    std::vector<std::string> texts;
    for (auto i = memory_.head(); i; i = memory_.next(*i)) texts.emplace_back(memory_.text(*i));
    return texts;
  }

  TempFolder folder_;
  std::string path_;
  PhraseMemory memory_;
};

inline const std::string kG{kGreeting.view()};

}  // namespace murlind::testing
