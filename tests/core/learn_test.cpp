// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/io_error.h"
#include "tests/core/memory_fixture.h"

namespace murlind::testing {
namespace {

// Loads `before`, learns each phrase of `learned`, and compares the file's bytes.
struct AppendCase {
  const char* name;
  // An empty string still has LoadFrom create the file, so that case covers an existing file of
  // zero bytes, not a missing one.
  std::string before;
  std::vector<std::string> learned;
  std::string after;
  friend void PrintTo(const AppendCase& c, std::ostream* os) { *os << c.name; }
};

// The fixture already derives from Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class AppendBytes : public MemoryTest, public ::testing::WithParamInterface<AppendCase> {};

TEST_P(AppendBytes, WritesEachPhraseWithCrLf) {
  LoadFrom(GetParam().before);
  for (const auto& phrase : GetParam().learned) memory_.LearnPhrase(phrase, nullptr);
  EXPECT_EQ(FileBytes(), GetParam().after);
}

// Ctrl-Z is byte 1 of 204, which puts it 203 bytes from the end: a load stops there and holds just
// "a", but an append leaves it in place because it lies further back than 128 bytes.
const std::string kFarCtrlZ = "a\x1A" + std::string(200, 'x') + "\r\n";

// An append cuts the file at the first Ctrl-Z within its last 128 bytes, then writes the phrase
// and CR LF. With 127 bytes after it the Ctrl-Z is 128 from the end and goes, leaving "c\r\n";
// with 128 after it, it stays and the phrase lands behind it. No line end is put before the
// phrase, so "a" followed by learning "b" gives "ab\r\n".
INSTANTIATE_TEST_SUITE_P(
    File, AppendBytes,
    ::testing::Values(
        AppendCase{"IntoEmptyFile", "", {"c"}, "c\r\n"},
        AppendCase{"AfterLines", "a\r\nb\r\n", {"c", "d"}, "a\r\nb\r\nc\r\nd\r\n"},
        AppendCase{"EmptyPhraseIsBareCrLf", "a\r\n", {""}, "a\r\n\r\n"},
        AppendCase{"NoLineEndAddedInFront", "a", {"b"}, "ab\r\n"},
        AppendCase{"CutsAtNearCtrlZ", "a\r\n\x1Axyz", {"c"}, "a\r\nc\r\n"},
        AppendCase{"CutsAtFirstOfSeveralNearCtrlZ", "a\x1Ax\x1Ay", {"c"}, "ac\r\n"},
        AppendCase{"LeadingCtrlZInShortFile", "\x1A" "abc", {"c"}, "c\r\n"},
        AppendCase{"FarCtrlZStays", kFarCtrlZ, {"c"}, kFarCtrlZ + "c\r\n"},
        AppendCase{"CtrlZExactly128FromEnd", "\x1A" + std::string(127, 'x'), {"c"}, "c\r\n"},
        AppendCase{"CtrlZ129FromEndStays", "\x1A" + std::string(128, 'x'), {"c"},
                   "\x1A" + std::string(128, 'x') + "c\r\n"},
        AppendCase{"AnyByteIsWritten", "", {std::string("\0\n\xFF", 3)}, std::string("\0\n\xFF\r\n", 5)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemoryTest, LearnPutsTheNewPhraseAtHeadAndCountsIt) {
  LoadFrom("a\r\n");
  std::vector<Count> seen;
  // The hook is given the count as it will be after the learn: greeting, "a" and the coming "b"
  // make 3, while the list still holds two.
  memory_.LearnPhrase("b", [&](Count c) {
    seen.push_back(c);
    // The hook runs before the node is made and before the file is touched.
    EXPECT_EQ(List().front(), "a");
    EXPECT_EQ(FileBytes(), "a\r\n");
  });
  EXPECT_EQ(seen, std::vector<Count>{3});
  EXPECT_EQ(List(), (std::vector<std::string>{"b", "a", kG}));
  EXPECT_EQ(memory_.count(), 3);
}

// The append goes behind the Ctrl-Z, where a load does not look. The running memory holds "c", but
// a fresh load stops at byte 1 and counts just the greeting and "a".
TEST_F(MemoryTest, FarCtrlZHidesLearnedPhrasesFromTheNextLoadOnly) {
  LoadFrom(kFarCtrlZ);
  memory_.LearnPhrase("c", nullptr);
  EXPECT_EQ(List(), (std::vector<std::string>{"c", "a", kG}));
  PhraseMemory again(path_);
  again.LoadPhrases();
  EXPECT_EQ(again.count(), 2);
}

// The file becomes "ab\r\n" because its last line had no end. Memory keeps the two phrases apart
// until a new load reads the joined line as one.
TEST_F(MemoryTest, JoinedLastLineIsTwoPhrasesNowAndOneNextTime) {
  LoadFrom("a");
  memory_.LearnPhrase("b", nullptr);
  EXPECT_EQ(List(), (std::vector<std::string>{"b", "a", kG}));
  PhraseMemory again(path_);
  again.LoadPhrases();
  EXPECT_EQ(again.text(*again.head()), "ab");
}

// The newest phrase is skipped by the search, so a phrase is found once another has been learned
// after it: "a" is missed while it is head and found after "b".
TEST_F(MemoryTest, FindPhraseNeverComparesHead) {
  LoadFrom("");
  EXPECT_FALSE(memory_.FindPhrase(kG)) << "the greeting alone is head";
  memory_.LearnPhrase("a", nullptr);
  EXPECT_TRUE(memory_.FindPhrase(kG));
  EXPECT_FALSE(memory_.FindPhrase("a")) << "only the newest phrase holds it";
  memory_.LearnPhrase("b", nullptr);
  EXPECT_TRUE(memory_.FindPhrase("a"));
  EXPECT_FALSE(memory_.FindPhrase("A"));
  EXPECT_FALSE(memory_.FindPhrase("a "));
}

TEST_F(MemoryTest, FindPhraseComparesEveryByte) {
  // The closing "z" takes the head, which leaves both the phrase with the NUL and the empty one
  // open to the search.
  LoadFrom(std::string("x\0y\r\n\r\nz\r\n", 10));
  EXPECT_TRUE(memory_.FindPhrase(std::string("x\0y", 3)));
  EXPECT_FALSE(memory_.FindPhrase("x"));
  EXPECT_TRUE(memory_.FindPhrase(""));
}

TEST_F(MemoryTest, LearningItsOwnTextWorks) {
  LoadFrom("abc\r\n");
  // Node 0 is the greeting, so text(1) is the loaded "abc". The memory is handed its own text
  // while it grows, and that text must come through each of the 100 learns unharmed.
  for (int i = 0; i < 100; ++i) memory_.LearnPhrase(memory_.text(1), nullptr);
  EXPECT_EQ(memory_.text(*memory_.head()), "abc");
  // Each line is "abc" and CR LF, 5 bytes: one loaded and 100 learned.
  EXPECT_EQ(FileBytes().size(), 5u * 101);
}

TEST_F(MemoryTest, ClearEmptiesFileAndKeepsOnlyTheGreeting) {
  LoadFrom("a\r\nb\r\n");
  memory_.ClearPhrases();
  EXPECT_EQ(FileBytes(), "");
  // An erase counts from zero though the greeting stays in the list, whereas a load counts the
  // greeting. From here the count is one below the list's length: learning "c" gives 1 with two
  // texts listed.
  EXPECT_EQ(memory_.count(), 0);
  EXPECT_EQ(List(), std::vector<std::string>{kG});
  memory_.LearnPhrase("c", nullptr);
  EXPECT_EQ(memory_.count(), 1);
  EXPECT_EQ(List(), (std::vector<std::string>{"c", kG}));
  EXPECT_EQ(FileBytes(), "c\r\n");
}

TEST_F(MemoryTest, ClearCreatesAMissingFile) {
  LoadFrom("a\r\n");
  std::filesystem::remove(path_);
  memory_.ClearPhrases();
  EXPECT_TRUE(std::filesystem::exists(path_));
  EXPECT_EQ(FileBytes(), "");
}

// When the file could not be loaded, the memory starts as an erase leaves it.
TEST_F(MemoryTest, NotLoadedLearnStartsFromAnErasedMemoryAndCreatesTheFile) {
  // The fixture only names the path and writes nothing, so there is no file to load and the load
  // throws.
  EXPECT_THROW(memory_.LoadPhrases(), IoError);
  EXPECT_FALSE(memory_.loaded());
  EXPECT_EQ(memory_.count(), 0);
  std::vector<Count> seen;
  memory_.LearnPhrase("a", [&](Count c) { seen.push_back(c); });
  EXPECT_EQ(seen, std::vector<Count>{1});
  EXPECT_EQ(List(), (std::vector<std::string>{"a", kG}));
  EXPECT_EQ(FileBytes(), "a\r\n");
}

// The file turns up between the failed load and the learn. Its "old" is not in memory, yet it must
// survive, so the learn has to append to whatever is there rather than start the file afresh.
TEST_F(MemoryTest, NotLoadedLearnNeverTruncatesAFileThatAppearedMeanwhile) {
  EXPECT_THROW(memory_.LoadPhrases(), IoError);
  WriteFile(path_, "old\r\n");
  memory_.LearnPhrase("new", nullptr);
  EXPECT_EQ(FileBytes(), "old\r\nnew\r\n");
}

TEST_F(MemoryTest, NotLoadedClearGivesTheErasedMemory) {
  EXPECT_THROW(memory_.LoadPhrases(), IoError);
  memory_.ClearPhrases();
  // An erase leaves memory and file in agreement, both without phrases, so it counts as loaded
  // even though the load before it failed.
  EXPECT_TRUE(memory_.loaded());
  EXPECT_EQ(memory_.count(), 0);
  EXPECT_EQ(List(), std::vector<std::string>{kG});
  EXPECT_EQ(FileBytes(), "");
}

}  // namespace
}  // namespace murlind::testing
