// SPDX-License-Identifier: GPL-3.0-or-later
// The texts murlind-cli shows: error full stops, digit groups, the summary.

#include <gtest/gtest.h>

#include "cli/user_text.h"

namespace murlind::cli {
namespace {

TEST(FullStop, AddedAfterCharactersThatSortAfterTheDot) {
  EXPECT_EQ(WithFullStop("File not found"), "File not found.");
  EXPECT_EQ(WithFullStop("I/O error 32"), "I/O error 32.");
  EXPECT_EQ(WithFullStop("Готово!"), "Готово!");
  EXPECT_EQ(WithFullStop("(a)"), "(a)");
  EXPECT_EQ(WithFullStop("end."), "end.");
  EXPECT_EQ(WithFullStop("кот"), "кот.");    // Cyrillic bytes lie above 0x80
  EXPECT_EQ(WithFullStop("a/"), "a/.");      // "/" is 0x2F
  EXPECT_EQ(WithFullStop("a-"), "a-");       // "-" is 0x2D
  EXPECT_EQ(WithFullStop(""), "");
}

TEST(DigitGroups, ThreeDigitsApart) {
  EXPECT_EQ(GroupDigits(0), "0");
  EXPECT_EQ(GroupDigits(999), "999");
  EXPECT_EQ(GroupDigits(1000), "1 000");
  EXPECT_EQ(GroupDigits(812345), "812 345");
  EXPECT_EQ(GroupDigits(1000000), "1 000 000");
  EXPECT_EQ(GroupDigits(18446744073709551615ull), "18 446 744 073 709 551 615");
}

TEST(Summary, TakesTheFormOfEachNumber) {
  EXPECT_EQ(LearnSummary(812345, 187655), "выучено 812 345 новых фраз, 187 655 уже известны");
  EXPECT_EQ(LearnSummary(1, 1), "выучена 1 новая фраза, 1 уже известна");
  EXPECT_EQ(LearnSummary(2, 0), "выучены 2 новые фразы, 0 уже известны");
  EXPECT_EQ(LearnSummary(11, 21), "выучено 11 новых фраз, 21 уже известна");
  EXPECT_EQ(LearnSummary(104, 111), "выучены 104 новые фразы, 111 уже известны");
  EXPECT_EQ(LearnSummary(12, 5), "выучено 12 новых фраз, 5 уже известны");
}

}  // namespace
}  // namespace murlind::cli
