// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "tests/core/memory_fixture.h"
#include "tests/support/cp1251_literal.h"

namespace murlind::testing {
namespace {

struct LoadCase {
  const char* name;
  std::string file;
  std::vector<std::string> list;  // head first, greeting last
  friend void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }
};

class LoadRules : public MemoryTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadRules, BuildsTheListNewestFirst) {
  LoadFrom(GetParam().file);
  EXPECT_EQ(List(), GetParam().list);
  EXPECT_EQ(memory_.count(), static_cast<Count>(GetParam().list.size()));
  EXPECT_EQ(memory_.text(0), kG);
}

INSTANTIATE_TEST_SUITE_P(
    File, LoadRules,
    ::testing::Values(
        LoadCase{"Empty", "", {kG}},
        LoadCase{"CrLfLines", "a\r\nb\r\n", {"b", "a", kG}},
        LoadCase{"LoneLfIsText", "a\nb", {"a\nb", kG}},
        LoadCase{"LoneCrEndsLine", "a\rb", {"b", "a", kG}},
        LoadCase{"SingleCrIsOneEmptyPhrase", "\r", {"", kG}},
        LoadCase{"EmptyLinesAreEmptyPhrases", "\r\n\r\nx\r\n", {"x", "", "", kG}},
        LoadCase{"LastLineWithoutLineEnd", "a\r\nb", {"b", "a", kG}},
        LoadCase{"CrCrLf", "a\r\r\n", {"", "a", kG}},
        LoadCase{"LfCr", "a\n\rb", {"b", "a\n", kG}},
        LoadCase{"CtrlZInsideLine", "ab\x1A" "cd", {"ab", kG}},
        LoadCase{"CtrlZAfterLineEnd", "a\r\n\x1Axyz", {"a", kG}},
        LoadCase{"CtrlZFirst", "\x1A" "a\r\nb\r\n", {kG}},
        LoadCase{"CtrlZBetweenCrAndLf", "a\r\x1A\nb", {"a", kG}},
        LoadCase{"NulIsText", std::string("a\0b\r\n", 5), {std::string("a\0b", 3), kG}},
        LoadCase{"HighBytesAreText", std::string("кот"_cp) + "\r\n\xFF\r\n", {"\xFF", std::string("кот"_cp), kG}},
        LoadCase{"DuplicatesAndGreetingAreKept", "a\r\na\r\n" + kG + "\r\n", {kG, "a", "a", kG}},
        LoadCase{"LongLine", std::string(300, 'x') + "\r\n", {std::string(300, 'x'), kG}},
        LoadCase{"VeryLongLine", std::string(1 << 20, 'y'), {std::string(1 << 20, 'y'), kG}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemoryTest, LoadedCaptionCountsTheGreeting) {
  LoadFrom("");
  EXPECT_EQ(VocabularyCaption(memory_.count()), "Словарный запас: 1 фраз."_cp);
  LoadFrom("a\r\nb\r\n");
  EXPECT_EQ(VocabularyCaption(memory_.count()), "Словарный запас: 3 фраз."_cp);
}

TEST_F(MemoryTest, LoadingLeavesTheFileUntouched) {
  const std::string bytes = "a\r\nb\x1Azz";
  LoadFrom(bytes);
  EXPECT_EQ(FileBytes(), bytes);
}

}  // namespace
}  // namespace murlind::testing
