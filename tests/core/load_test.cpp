// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "core/platform/system_calls.h"
#include "core/rollback_record.h"
#include "tests/core/memory_fixture.h"
#include "tests/support/cp1251_literal.h"

namespace murlind::testing {
namespace {

// Checks which phrases a file's bytes turn into, and what a load and the next learn do when an
// append was broken off. The plain cases write the bytes, load them through the shared fixture and
// walk the list from its head. The broken-off cases also put a rollback record beside the file,
// load, and then learn one phrase, looking at the file and the record after each step. The record
// holds the file's inode number, so the file has to be written before the record can be made. The
// first group lists its texts newest first, the second oldest first.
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
  // After a load the greeting is counted too, so the count equals the length of the whole list; an
  // empty file gives 1.
  EXPECT_EQ(memory_.count(), static_cast<Count>(GetParam().list.size()));
  // Nodes are numbered from the oldest, and the greeting is node 0 whatever the file holds.
  EXPECT_EQ(memory_.text(0), kG);
}

// CR ends a line and takes an LF right behind it along; an LF without a CR before it is text. So
// "a\n\rb" gives "a\n" and "b", while "a\r\r\n" gives "a" and an empty phrase. Ctrl-Z ends the
// text, and a line begun before it still counts, but directly after a line end it adds no empty
// phrase: "a\r\x1A\nb" is just "a".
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
  // Neither the missing line end nor the bytes behind the Ctrl-Z may be tidied up by a load.
  const std::string bytes = "a\r\nb\x1Azz";
  LoadFrom(bytes);
  EXPECT_EQ(FileBytes(), bytes);
}

// What a crash in the middle of an append can leave beside the file, and
// what the next load and the next learn make of it.
struct LeftOverCase {
  const char* name;
  std::string file;
  std::optional<std::string> record;  // none: a whole record of `start` and `tail` for this file
  // The file's length before the broken append. Bytes from here on are leftovers, and the learn
  // cuts the file back to this length. Unused when the case gives its own record.
  std::uint64_t start;
  // The bytes that the broken append had cut off at a Ctrl-Z, to be put back at `start`; empty
  // when it cut nothing.
  std::string tail;
  std::vector<std::string> loaded;  // oldest first
  std::string afterLearn;           // the file once «c» is learned
  friend void PrintTo(const LeftOverCase& c, std::ostream* os) { *os << c.name; }
};

class UnfinishedAppend : public MemoryTest, public ::testing::WithParamInterface<LeftOverCase> {};

TEST_P(UnfinishedAppend, LoadReadsPastItAndTheNextLearnCutsItOff) {
  const LeftOverCase& c = GetParam();
  WriteFile(path_, c.file);
  // The inode number ties the record to this very file; a record with another number undoes
  // nothing.
  os::Stat st{};
  ASSERT_EQ(os::fstatat(AT_FDCWD, path_.c_str(), &st, 0), 0);
  const std::string recordPath = folder_.File(rollback::RecordName("fraz.fra"));
  WriteFile(recordPath, c.record.value_or(rollback::Encode({static_cast<std::uint64_t>(st.st_ino), c.start, c.tail})));

  memory_.LoadPhrases();
  std::vector<std::string> loaded;
  // Starts at 1 to leave out the greeting, and runs in node order, which is oldest first.
  for (NodeIndex i = 1; i < memory_.size(); ++i) loaded.emplace_back(memory_.text(i));
  EXPECT_EQ(loaded, c.loaded);
  EXPECT_EQ(FileBytes(), c.file) << "a load changes nothing";
  // The load passes over the leftovers without repairing anything, so the record must stay for the
  // learn, which does the repair and then removes it.
  EXPECT_TRUE(std::filesystem::exists(recordPath));

  memory_.LearnPhrase("c", nullptr);
  EXPECT_EQ(FileBytes(), c.afterLearn);
  EXPECT_FALSE(std::filesystem::exists(recordPath));
}

// In HalfAPhrase `start` is 6, two lines of 3 bytes: the load reads those, and the learn cuts the
// file to 6 and adds "c\r\n". NUL is ordinary text to a load, so the record alone tells the 13
// NULs from a phrase. A `start` of 4 keeps the "b" that had no line end, and the new phrase joins
// it as "bc". A record saying 10 for a file of 3 bytes is dropped without effect.
INSTANTIATE_TEST_SUITE_P(
    LeftOver, UnfinishedAppend,
    ::testing::Values(
        LeftOverCase{"NulsPastTheOldEnd", "a\r\n" + std::string(13, '\0'), {}, 3, "", {"a"}, "a\r\nc\r\n"},
        LeftOverCase{"HalfAPhrase", "a\r\nb\r\nhalf a phr", {}, 6, "", {"a", "b"}, "a\r\nb\r\nc\r\n"},
        // The Ctrl-Z tail goes back first, then is cut again by this learn.
        LeftOverCase{"AfterACtrlZCut", "a\r\nfragment", {}, 3, "\x1Axyz", {"a"}, "a\r\nc\r\n"},
        LeftOverCase{"OntoALineWithoutItsEnd", "a\r\nbfrag", {}, 4, "", {"a", "b"}, "a\r\nbc\r\n"},
        // Records that undo nothing: they go, and the file is as it is.
        LeftOverCase{"RecordCutShort", "a\r\nb", "murlind rollback 1\nxx", 0, "", {"a", "b"}, "a\r\nbc\r\n"},
        LeftOverCase{"RecordOfAnotherFile", "a\r\nb", rollback::Encode({1, 1, ""}), 0, "", {"a", "b"},
                     "a\r\nbc\r\n"},
        LeftOverCase{"RecordPastTheEnd", "a\r\n", {}, 10, "", {"a"}, "a\r\nc\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace murlind::testing
