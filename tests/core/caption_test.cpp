// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/phrase_memory.h"
#include "tests/support/cp1251_literal.h"

namespace murlind::testing {
namespace {

// Checks that the caption puts the plain number, without digit groups, before the same word: 0, 12
// and 1000000 change nothing but the digits.
TEST(VocabularyCaption, UsesOneWordFormForEveryNumber) {
  EXPECT_EQ(VocabularyCaption(12), "Словарный запас: 12 фраз."_cp);
  EXPECT_EQ(VocabularyCaption(0), "Словарный запас: 0 фраз."_cp);
  EXPECT_EQ(VocabularyCaption(1000000), "Словарный запас: 1000000 фраз."_cp);
}

}  // namespace
}  // namespace murlind::testing
