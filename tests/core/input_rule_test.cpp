// SPDX-License-Identifier: GPL-3.0-or-later
// Typed text becomes one line: line breaks a space each, Ctrl-Z "?", the other
// control bytes but the tab a space, in the rule itself and in every exchange,
// so that the memory, the next load and what the edit box showed agree.

#include <random>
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
                      RuleCase{"PlainTextStays", "a b\t\x7F\x80\xFF", "a b\t\x7F\x80\xFF"},
                      RuleCase{"CyrillicStays", std::string("кот спит"_cp), std::string("кот спит"_cp)},
                      RuleCase{"CrLfIsOneSpace", "a\r\nb", "a b"},
                      RuleCase{"LoneCrIsASpace", "a\rb", "a b"},
                      RuleCase{"LoneLfIsASpace", "a\nb", "a b"},
                      RuleCase{"LfCrIsTwoSpaces", "a\n\rb", "a  b"},
                      RuleCase{"CrCrLfIsTwoSpaces", "a\r\r\nb", "a  b"},
                      RuleCase{"BreaksAtBothEnds", "\r\na\n", " a "},
                      RuleCase{"CtrlZIsAQuestionMark", "a\x1A" "b\x1A", "a?b?"},
                      RuleCase{"OnlyBreaks", "\r\n\r\n", "  "},
                      RuleCase{"NulIsASpace", std::string("a\0b\0", 4), "a b "},
                      RuleCase{"ControlBytesAreSpaces", "\x01" "a\x08" "b\x0B\x0C\x1B\x1F", " a b    "},
                      RuleCase{"TabStays", "\ta\t\tb", "\ta\t\tb"},
                      RuleCase{"AllKindsTogether", std::string("\0\r\n\x1A\t\n\x1F\r", 8), "  ?\t   "}),
    [](const auto& info) { return std::string(info.param.name); });

// The rule byte by byte, written plainly, against the rule as it runs, on
// long random texts: what it changes lies at every offset of its 8-byte
// words, alone and in runs.
TEST(OneLineRule, AgreesWithAPlainWalkOnLongTexts) {
  auto plain = [](const std::string& text) {
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      line.push_back(c == 26 ? '?' : c < 32 && c != '\t' ? ' ' : static_cast<char>(c));
    }
    return line;
  };
  std::mt19937 rng(21);
  for (int round = 0; round < 400; ++round) {
    std::string text(rng() % 100, 'x');
    const unsigned rare = 1 + rng() % 40;
    for (char& c : text) c = rng() % rare == 0 ? static_cast<char>(rng() % 34) : static_cast<char>(32 + rng() % 224);
    EXPECT_EQ(OneLineInput(text), plain(text)) << "round " << round;
  }
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(OneLineInput(one), plain(one)) << "byte " << b;
    EXPECT_EQ(KeptAsTyped(one[0]), OneLineInput(one) == one) << "byte " << b;
  }
}

// A pasted text with line breaks and a Ctrl-Z goes through one exchange: the
// echo, the memory and the file hold it as one line, and a fresh load reads
// back exactly what the memory holds.
TEST_F(MemoryTest, AnExchangeLearnsTypedTextAsOneLine) {
  LoadFrom("old\r\n");
  std::vector<std::string> transcript;
  const std::string pasted = std::string("first\r\nsecond\rthird\nfourth\x1A" "fifth\0sixth\x01", 39);
  Respond(memory_, pasted, [&](std::string_view line) { transcript.emplace_back(line); }, nullptr,
          [] { return 1u; });
  const std::string line = "first second third fourth?fifth sixth ";
  EXPECT_EQ(transcript.front(), std::string("Вы:"_cp) + line);
  EXPECT_EQ(memory_.text(*memory_.head()), line);
  EXPECT_EQ(FileBytes(), "old\r\n" + line + "\r\n");

  PhraseMemory fresh(path_);
  fresh.LoadPhrases();
  EXPECT_EQ(Phrases(fresh), Phrases(memory_));
}

// The rule also decides what counts as known: the typed text with a line
// break or a control byte is the phrase with a space.
TEST_F(MemoryTest, ATypedBreakFindsThePhraseWithASpace) {
  LoadFrom("a b\r\nc\r\n");
  Respond(memory_, "a\r\nb", [](std::string_view) {}, nullptr, [] { return 1u; });
  EXPECT_EQ(memory_.count(), 3) << "known, not learned";
  Respond(memory_, std::string("a\0b", 3), [](std::string_view) {}, nullptr, [] { return 1u; });
  Respond(memory_, "a\x1F" "b", [](std::string_view) {}, nullptr, [] { return 1u; });
  EXPECT_EQ(memory_.count(), 3) << "a NUL and a Ctrl-_ are the spaces the box showed";
  EXPECT_EQ(FileBytes(), "a b\r\nc\r\n");
}

// Loading is not changed by the rule: a lone LF in the file stays text.
TEST_F(MemoryTest, ALoneLfFromTheFileStaysInThePhrase) {
  LoadFrom("a\nb\r\n");
  EXPECT_EQ(Phrases(memory_), std::vector<std::string>{"a\nb"});
}

}  // namespace
}  // namespace murlind::testing
