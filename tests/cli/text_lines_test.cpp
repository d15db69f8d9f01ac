// SPDX-License-Identifier: GPL-3.0-or-later
// How `learn` turns a text file into phrases, and how an exported phrase
// comes back from its line.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/line_escape.h"
#include "cli/text_lines.h"
#include "tests/cli/iconv_text.h"

namespace murlind::cli {
namespace {

using testing::ToCp1251;

// Tests the two directions of the line format. SplitPhrases cuts a file's bytes into phrases in
// Windows-1251, or reports the first bad line with a reason; AppendExportLine writes a phrase as
// one line and DecodeExportLine reads it back. Both share the mark \: at the start of a line,
// after which backslash escapes count; without it a backslash is plain text.
std::vector<std::string> Phrases(std::string raw, Encoding encoding = Encoding::kUtf8) {
  std::vector<std::string_view> views;
  const auto bad = SplitPhrases(raw.data(), raw.size(), encoding, views);
  // The message is built only when the expectation fails, that is when `bad` holds a value, so an
  // empty result is not dereferenced.
  EXPECT_FALSE(bad) << "line " << bad->line << ": " << bad->reason;
  // Copies the views into strings while `raw`, the buffer given to SplitPhrases, is still alive.
  return {views.begin(), views.end()};
}

struct SplitCase {
  const char* name;
  std::string raw;
  std::vector<std::string> phrases;  // UTF-8, converted for the comparison
};

class Splitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Splitting, GivesTheTypedPhrases) {
  std::vector<std::string> expected;
  for (const std::string& p : GetParam().phrases) expected.push_back(ToCp1251(p));
  EXPECT_EQ(Phrases(GetParam().raw), expected);
}

// In "a\r\r\n" the last CR belongs to the line end and the first lies inside the line, so "a "
// remains. An empty line gives no phrase, but a line of the mark alone gives an empty one. The
// mark also keeps control bytes such as 01 and 1B, which otherwise become spaces; Ctrl-Z becomes a
// question mark either way.
INSTANTIATE_TEST_SUITE_P(
    Cases, Splitting,
    ::testing::Values(
        SplitCase{"LfLines", "кот\nсобака\n", {"кот", "собака"}},
        SplitCase{"CrLfLines", "кот\r\nсобака\r\n", {"кот", "собака"}},
        SplitCase{"LastLineWithoutEnd", "a\nb", {"a", "b"}},
        SplitCase{"EmptyLinesSkipped", "\n\na\n\r\n\nb\n\n", {"a", "b"}},
        SplitCase{"SpacesAreNotEmpty", " \n", {" "}},
        SplitCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBFкот\n", {"кот"}},
        SplitCase{"CrInsideBecomesSpace", "a\rb\n", {"a b"}},
        SplitCase{"TwoCrsBeforeLfLeaveOneSpace", "a\r\r\n", {"a "}},
        SplitCase{"CtrlZBecomesQuestionMark", "a\x1A" "b\n", {"a?b"}},
        SplitCase{"ControlBytesBecomeSpaces", "a\x01" "b\x1B\x1F\tc\n", {"a b  \tc"}},
        SplitCase{"EscapedControlBytesStay", "\\:a\x01" "b\x1B\n", {"a\x01" "b\x1B"}},
        SplitCase{"EscapedCtrlZBecomesQuestionMark", "\\:a\x1A" "b\n", {"a?b"}},
        SplitCase{"OutsideTheCodePage", "日本\n", {"??"}},
        SplitCase{"EscapedLineBreaks", "\\:a\\nb\n\\:c\\0d\n", {"a\nb", std::string("c\0d", 3)}},
        SplitCase{"EscapedEmptyPhrase", "\\:\n", {""}},
        SplitCase{"EscapedMarkAndBackslash", "\\:\\\\:x\\\\\n", {"\\:x\\"}},
        SplitCase{"EscapedCrBecomesSpace", "\\:a\\rb\n", {"a b"}},
        SplitCase{"BackslashWithoutTheMarkIsText", "a\\nb\n\\x\n", {"a\\nb", "\\x"}}),
    [](const auto& info) { return std::string(info.param.name); });

// With this encoding the letters pass through unchanged, and both CR LF and LF still end a line.
TEST(Splitting, Windows1251BytesAreTakenAsTheyAre) {
  const std::string raw = ToCp1251("кот\r\nсобака\n");
  EXPECT_EQ(Phrases(raw, Encoding::kCp1251), (std::vector<std::string>{ToCp1251("кот"), ToCp1251("собака")}));
}

struct BadCase {
  const char* name;
  std::string raw;
  std::uint64_t line;
  std::string reason;
};

class BadFile : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadFile, NamesTheLineAndGivesNoPhrase) {
  std::string raw = GetParam().raw;
  // A phrase already in the vector must survive a failure, and good lines before the bad one must
  // not be added: in ThirdLine "a" and "b" are dropped.
  std::vector<std::string_view> phrases{"earlier"};
  const auto bad = SplitPhrases(raw.data(), raw.size(), Encoding::kUtf8, phrases);
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->line, GetParam().line);
  EXPECT_EQ(bad->reason, GetParam().reason);
  EXPECT_EQ(phrases, std::vector<std::string_view>{"earlier"});
}

// Lines and bytes count from 1, and empty lines count too. In ThirdLine "кот " takes 3 * 2 + 1 = 7
// bytes, so the lone D0 is byte 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadFile,
    ::testing::Values(BadCase{"FirstLine", "ab\xFF\n", 1, "invalid UTF-8 at byte 3"},
                      BadCase{"ThirdLine", "a\nb\r\nкот \xD0\n", 3, "invalid UTF-8 at byte 8"},
                      BadCase{"TruncatedBeforeTheLineEnd", "a\n\n\xD0\nb\n", 3, "invalid UTF-8 at byte 1"},
                      BadCase{"UnknownEscape", "a\n\\:b\\t\n", 2,
                              "after \\: a backslash without \\\\, \\n, \\r or \\0 after it"},
                      BadCase{"EscapeCutShort", "\\:b\\\n", 1,
                              "after \\: a backslash without \\\\, \\n, \\r or \\0 after it"}),
    [](const auto& info) { return std::string(info.param.name); });

class ExportLine : public ::testing::TestWithParam<std::string> {};

TEST_P(ExportLine, IsOneLineAndComesBackTheSame) {
  const std::string& phrase = GetParam();
  std::string line;
  AppendExportLine(line, phrase);
  // The length 3 puts the NUL into the searched set; without it the string would end before the
  // NUL.
  EXPECT_EQ(line.find_first_of(std::string("\r\n\0", 3)), std::string::npos) << "one line, no NUL";
  std::string_view decoded = line;
  // `decoded` goes in as the whole line and comes out as the phrase.
  ASSERT_TRUE(DecodeExportLine(decoded, line.data()));
  EXPECT_EQ(decoded, phrase);
}

// The cases are named by index because test names cannot hold backslashes or line breaks. "a\rb"
// must keep its CR here, though SplitPhrases gives a space for an escaped one, so that change is
// no part of DecodeExportLine.
INSTANTIATE_TEST_SUITE_P(Phrases, ExportLine,
                         ::testing::Values(std::string("plain"), std::string(""), std::string("a\nb"),
                                           std::string("\n"), std::string("a\rb"), std::string("x\0y", 3),
                                           std::string("\\:"), std::string("\\:x\\n"), std::string("\\\\"),
                                           std::string("back\\slash"), std::string("\\n")),
                         [](const auto& info) { return "Phrase" + std::to_string(info.index); });

// A backslash alone calls for no mark: "\x" starts with one but not with \:, so it is written
// unescaped and read back as plain text.
TEST(ExportLine, PlainPhrasesAreWrittenAsTheyAre) {
  for (const std::string phrase : {"plain", "a\\nb", "\\x", ":\\"}) {
    std::string line;
    AppendExportLine(line, phrase);
    EXPECT_EQ(line, phrase);
  }
}

}  // namespace
}  // namespace murlind::cli
