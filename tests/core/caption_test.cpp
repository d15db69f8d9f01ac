// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/io_error.h"
#include "core/phrase_memory.h"

namespace murlind {
namespace {

TEST(VocabularyCaption, UsesOneWordFormForEveryNumber) {
  constexpr Cp1251Text k12{"Словарный запас: 12 фраз."};
  EXPECT_EQ(VocabularyCaption(12), k12.view());
  constexpr Cp1251Text k0{"Словарный запас: 0 фраз."};
  EXPECT_EQ(VocabularyCaption(0), k0.view());
  constexpr Cp1251Text kBig{"Словарный запас: 1000000 фраз."};
  EXPECT_EQ(VocabularyCaption(1000000), kBig.view());
}

}  // namespace
}  // namespace murlind
