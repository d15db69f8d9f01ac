// SPDX-License-Identifier: GPL-3.0-or-later
// The rollback record beside the phrase file: a record that is not whole is
// never taken for one, a read-only disk still loads past what an unfinished
// append left, and a folder that takes no new file still lets a learn in.

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/rollback_record.h"
#include "tests/reliability/fault_checks.h"
#include "tests/reliability/scratch_mount.h"
#include "tests/support/immutable.h"
#include "tests/support/temp_folder.h"

namespace murlind::testing {
namespace {

const rollback::Record kRecord{123456789, 3, "\x1Axyz"};

TEST(RollbackRecord, OnlyAWholeRecordIsOne) {
  const std::string whole = rollback::Encode(kRecord);
  const auto decoded = rollback::Decode(whole);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->inode, kRecord.inode);
  EXPECT_EQ(decoded->start, kRecord.start);
  EXPECT_EQ(decoded->tail, kRecord.tail);

  std::vector<std::string> broken;
  for (std::size_t n = 0; n < whole.size(); ++n) broken.push_back(whole.substr(0, n));  // cut short
  broken.push_back(std::string(whole.size(), '\0'));                                   // its size, not its data
  for (std::size_t i = 0; i < whole.size(); ++i) {
    std::string flipped = whole;
    flipped[i] = static_cast<char>(flipped[i] ^ 0x10);
    broken.push_back(flipped);
    std::string zeroed = whole;  // one sector of it reached the disk, the next not
    std::fill(zeroed.begin() + static_cast<std::ptrdiff_t>(i), zeroed.end(), '\0');
    if (i > 0) broken.push_back(zeroed);
  }
  broken.push_back(whole + "x");
  for (const std::string& bytes : broken)
    EXPECT_FALSE(rollback::Decode(bytes)) << "taken for a record: " << bytes.size() << " bytes";
}

// The bytes an append left past the old phrases, with the record that says so.
void LeaveUnfinishedAppend(const std::string& folder, const std::string& old, const std::string& left) {
  const std::string path = folder + "/fraz.fra";
  WriteFile(path, old + left);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  WriteFile(folder + "/" + rollback::RecordName("fraz.fra"),
            rollback::Encode({static_cast<std::uint64_t>(st.st_ino), old.size(), {}}));
}

TEST(RollbackRecord, AReadOnlyDiskLoadsPastWhatAnUnfinishedAppendLeft) {
  TempFolder folder("/dev/shm");
  ScratchMount disk(folder.path() / "disk", "size=1m");
  MURLIND_SKIP_UNLESS_MOUNTED(disk);
  LeaveUnfinishedAppend(disk.File(""), "a\r\nb\r\n", std::string(13, '\0'));
  ASSERT_TRUE(disk.SetReadOnly(true));
  const std::string before = ReadFile(disk.File("fraz.fra"));

  EXPECT_EQ(PhrasesOnDisk(disk.File("fraz.fra")), (std::vector<std::string>{"a", "b"}));
  PhraseMemory memory(disk.File("fraz.fra"));
  memory.LoadPhrases();
  const auto learn = IoErrorOf([&] { memory.LearnPhrase("c", nullptr); });
  ASSERT_TRUE(learn);
  EXPECT_EQ(learn->code, 5);
  EXPECT_EQ(ReadFile(disk.File("fraz.fra")), before);

  ASSERT_TRUE(disk.SetReadOnly(false));
  memory.LearnPhrase("c", nullptr);
  EXPECT_EQ(ReadFile(disk.File("fraz.fra")), "a\r\nb\r\nc\r\n") << "writable again, the record is applied first";
  EXPECT_FALSE(std::filesystem::exists(disk.File(rollback::RecordName("fraz.fra"))));
}

// No record can be made there: the learn goes ahead without one, as before.
TEST(RollbackRecord, AFolderThatTakesNoNewFileStillLearns) {
  TempFolder folder("/dev/shm");
  const std::string path = folder.File("fraz.fra");
  WriteFile(path, "a\r\n");
  PhraseMemory memory(path);
  memory.LoadPhrases();
  {
    Immutable frozen(folder.path().string());
    if (!frozen.on()) GTEST_SKIP() << "this file system refuses the immutable flag";
    EXPECT_FALSE(IoErrorOf([&] { memory.LearnPhrase("b", nullptr); }));
  }
  EXPECT_EQ(ReadFile(path), "a\r\nb\r\n");
  EXPECT_FALSE(std::filesystem::exists(folder.File(rollback::RecordName("fraz.fra"))));
}

// A record that cannot be removed must not be left to undo a later append:
// learns and erases are refused until the folder takes changes again.
TEST(RollbackRecord, ARecordInAFolderThatTakesNoChangeRefusesLearnsAndErases) {
  TempFolder folder("/dev/shm");
  const std::string path = folder.File("fraz.fra");
  LeaveUnfinishedAppend(folder.path().string(), "a\r\n", "half");
  PhraseMemory memory(path);
  {
    Immutable frozen(folder.path().string());
    if (!frozen.on()) GTEST_SKIP() << "this file system refuses the immutable flag";
    memory.LoadPhrases();
    EXPECT_EQ(Phrases(memory), std::vector<std::string>{"a"});
    const auto learn = IoErrorOf([&] { memory.LearnPhrase("b", nullptr); });
    ASSERT_TRUE(learn);
    EXPECT_EQ(learn->code, 5);
    const auto erase = IoErrorOf([&] { memory.ClearPhrases(); });
    ASSERT_TRUE(erase);
    EXPECT_EQ(erase->code, 5);
    EXPECT_EQ(memory.count(), 3) << "the failed erase forgets nothing";
  }
  memory.LearnPhrase("c", nullptr);
  EXPECT_EQ(ReadFile(path), "a\r\nc\r\n");
}

}  // namespace
}  // namespace murlind::testing
