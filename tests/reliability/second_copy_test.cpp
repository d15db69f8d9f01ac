// SPDX-License-Identifier: GPL-3.0-or-later
// A second running copy of the program, a real process, holds the phrase
// file's lock: this copy must report the conflict at once, never wait, and
// never put a byte into the file meanwhile.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/reliability/fault_checks.h"
#include "tests/reliability/fault_makers.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace murlind::testing {
namespace {

struct HolderCase {
  const char* name;
  int how;
  bool loadConflicts;  // a shared lock still lets another copy read
  friend void PrintTo(const HolderCase& c, std::ostream* os) { *os << c.name; }
};

class SecondCopy : public ::testing::TestWithParam<HolderCase> {
 protected:
  SecondCopy() : folder_("/dev/shm"), path_(folder_.File("fraz.fra")) {}
  TempFolder folder_;
  std::string path_;
};

TEST_P(SecondCopy, ConflictIsError32AndTheFileStaysAsItWas) {
  const std::string before = "a\r\n\x1Az";
  WriteFile(path_, before);
  PhraseMemory memory(path_);
  memory.LoadPhrases();
  LockHolder other(path_, GetParam().how);
  ASSERT_TRUE(other.WaitUntilTaken());

  const auto learn = IoErrorOf([&] { memory.LearnPhrase("b", nullptr); });
  ASSERT_TRUE(learn);
  EXPECT_EQ(learn->code, 32);
  EXPECT_EQ(learn->message, "I/O error 32");
  EXPECT_EQ(Phrases(memory), (std::vector<std::string>{"a", "b"})) << "memory keeps the phrase";
  const auto erase = IoErrorOf([&] { memory.ClearPhrases(); });
  ASSERT_TRUE(erase);
  EXPECT_EQ(erase->code, 32);
  EXPECT_EQ(memory.count(), 3);
  PhraseMemory third(path_);
  const auto load = IoErrorOf([&] { third.LoadPhrases(); });
  EXPECT_EQ(load.has_value(), GetParam().loadConflicts);
  if (load) {
    EXPECT_EQ(load->code, 32);
  }
  EXPECT_EQ(ReadFile(path_), before) << "not even the Ctrl-Z cut may happen";

  ASSERT_TRUE(other.Release());
  memory.LearnPhrase("c", nullptr);
  EXPECT_EQ(ReadFile(path_), "a\r\nc\r\n");
}

INSTANTIATE_TEST_SUITE_P(Holder, SecondCopy,
                         ::testing::Values(HolderCase{"Writing", LOCK_EX, true}, HolderCase{"Reading", LOCK_SH, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A copy that crashed while holding the lock does not block the file: the
// kernel drops the lock with the process.
TEST_F(SecondCopy, CrashedHolderLeavesNoLockBehind) {
  WriteFile(path_, "a\r\n");
  PhraseMemory memory(path_);
  memory.LoadPhrases();
  LockHolder other(path_, LOCK_EX);
  ASSERT_TRUE(other.WaitUntilTaken());
  ASSERT_TRUE(IoErrorOf([&] { memory.LearnPhrase("b", nullptr); }));
  other.Die();
  EXPECT_FALSE(IoErrorOf([&] { memory.LearnPhrase("c", nullptr); }));
  EXPECT_EQ(ReadFile(path_), "a\r\nc\r\n");
}

}  // namespace
}  // namespace murlind::testing
