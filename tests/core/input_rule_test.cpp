// SPDX-License-Identifier: GPL-3.0-or-later
// Typed text becomes one line: line breaks a space each, Ctrl-Z "?", in the
// rule itself and in every exchange, so that the memory and the next load agree.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/input_rule.h"
#include "core/reply_engine.h"
#include "tests/core/memory_fixture.h"
#include "tests/support/cp1251_literal.h"
#include "tests/support/phrases.h"

namespace murlind::testing {
namespace {

struct RuleCase {
  const char* name;
  std::string typed;
  std::string line;
  friend void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }
};

class OneLine : public ::testing::TestWithParam<RuleCase> {};

// As a copy for the window's exchange, in place for murlind-cli's learn.
TEST_P(OneLine, TurnsBreaksIntoSpacesAndCtrlZIntoQuestionMarks) {
  EXPECT_EQ(OneLineInput(GetParam().typed), GetParam().line);
  std::string text = GetParam().typed;
  text.resize(MakeOneLine(text.data(), text.size()));
  EXPECT_EQ(text, GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, OneLine,
    ::testing::Values(RuleCase{"Empty", "", ""},
                      RuleCase{"PlainTextStays", std::string("a b\t\0\xFF", 6), std::string("a b\t\0\xFF", 6)},
                      RuleCase{"CyrillicStays", std::string("кот спит"_cp), std::string("кот спит"_cp)},
                      RuleCase{"CrLfIsOneSpace", "a\r\nb", "a b"},
                      RuleCase{"LoneCrIsASpace", "a\rb", "a b"},
                      RuleCase{"LoneLfIsASpace", "a\nb", "a b"},
                      RuleCase{"LfCrIsTwoSpaces", "a\n\rb", "a  b"},
                      RuleCase{"CrCrLfIsTwoSpaces", "a\r\r\nb", "a  b"},
                      RuleCase{"BreaksAtBothEnds", "\r\na\n", " a "},
                      RuleCase{"CtrlZIsAQuestionMark", "a\x1A" "b\x1A", "a?b?"},
                      RuleCase{"OnlyBreaks", "\r\n\r\n", "  "}),
    [](const auto& info) { return std::string(info.param.name); });

// A pasted text with line breaks and a Ctrl-Z goes through one exchange: the
// echo, the memory and the file hold it as one line, and a fresh load reads
// back exactly what the memory holds.
TEST_F(MemoryTest, AnExchangeLearnsTypedTextAsOneLine) {
  LoadFrom("old\r\n");
  std::vector<std::string> transcript;
  const std::string pasted = "first\r\nsecond\rthird\nfourth\x1A" "fifth";
  Respond(memory_, pasted, [&](std::string_view line) { transcript.emplace_back(line); }, nullptr,
          [] { return 1u; });
  const std::string line = "first second third fourth?fifth";
  EXPECT_EQ(transcript.front(), std::string("Вы:"_cp) + line);
  EXPECT_EQ(memory_.text(*memory_.head()), line);
  EXPECT_EQ(FileBytes(), "old\r\n" + line + "\r\n");

  PhraseMemory fresh(path_);
  fresh.LoadPhrases();
  EXPECT_EQ(Phrases(fresh), Phrases(memory_));
}

// The rule also decides what counts as known: the typed text with a line
// break is the phrase with a space.
TEST_F(MemoryTest, ATypedBreakFindsThePhraseWithASpace) {
  LoadFrom("a b\r\nc\r\n");
  Respond(memory_, "a\r\nb", [](std::string_view) {}, nullptr, [] { return 1u; });
  EXPECT_EQ(memory_.count(), 3) << "known, not learned";
  EXPECT_EQ(FileBytes(), "a b\r\nc\r\n");
}

// Loading is not changed by the rule: a lone LF in the file stays text.
TEST_F(MemoryTest, ALoneLfFromTheFileStaysInThePhrase) {
  LoadFrom("a\nb\r\n");
  EXPECT_EQ(Phrases(memory_), std::vector<std::string>{"a\nb"});
}

}  // namespace
}  // namespace murlind::testing
