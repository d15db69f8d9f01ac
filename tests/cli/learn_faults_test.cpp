// SPDX-License-Identifier: GPL-3.0-or-later
// `learn` on a full disk and on a file another copy holds: the error is the
// window's, after the file's name, and the phrase file keeps exactly the
// bytes it had.

#include <sys/file.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/cli/run_cli.h"
#include "tests/reliability/fault_makers.h"
#include "tests/reliability/scratch_mount.h"
#include "tests/support/immutable.h"
#include "tests/support/temp_folder.h"

namespace murlind::testing {
namespace {

// Follows the error that names the file whenever a `learn` could not write.
const std::string kNothingLearned = "murlind-cli: ничего не выучено, файл с фразами остался прежним\n";

// The number makes each line different, so none is dropped as already known and the text to be
// written really is as long as it looks.
std::string ManyLines(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "фраза номер " + std::to_string(i) + "\n";
  return text;
}

struct DiskCase {
  const char* name;
  std::string before;
};

class LearnOnAFullDisk : public ::testing::TestWithParam<DiskCase> {};

TEST_P(LearnOnAFullDisk, LeavesTheFileAsItWas) {
  TempFolder folder;
  ScratchMount disk(folder.path() / "disk", "size=256k");
  MURLIND_SKIP_UNLESS_MOUNTED(disk);
  const std::string path = disk.File("fraz.fra");
  WriteFile(path, GetParam().before);
  // Room for a few pages, not for all the lines.
  ASSERT_TRUE(FillDisk(disk.File("filler")));
  // Frees 16384 bytes. In Windows-1251 with CR LF the 20000 lines need 368890 bytes, more than the
  // whole 256k disk, so the write has room to begin but cannot finish.
  std::filesystem::resize_file(disk.File("filler"), std::filesystem::file_size(disk.File("filler")) - 16384);

  const CliRun run = RunCli({"-f", path, "learn", "-"}, ManyLines(20000));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "murlind-cli: " + path + ": Ошибка ввода-вывода 112.\n" + kNothingLearned);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadFile(path), GetParam().before);
}

// The rows differ in how the old content ends: with CR LF, with 0x1A and three bytes behind it, or
// with no line end at all. In each case the failed run has to leave those bytes exactly as they
// were.
INSTANTIATE_TEST_SUITE_P(Cases, LearnOnAFullDisk,
                         ::testing::Values(DiskCase{"EndedLines", "a\r\nb\r\n"},
                                           DiskCase{"CutCtrlZIsPutBack", "a\r\n\x1Axyz"},
                                           DiskCase{"UnendedLastLine", "a"}),
                         [](const auto& info) { return std::string(info.param.name); });

class LearnOnALockedFile : public ::testing::TestWithParam<int> {};

TEST_P(LearnOnALockedFile, IsTheSharingErrorAndLeavesTheFileAsItWas) {
  TempFolder folder("/dev/shm");
  const std::string path = folder.File("fraz.fra");
  WriteFile(path, "a\r\n");
  LockHolder other(path, GetParam());
  // Without this wait the program could reach the file before the other process has its lock, and
  // the run would succeed.
  ASSERT_TRUE(other.WaitUntilTaken());
  const CliRun run = RunCli({"-f", path, "learn", "-"}, "b\nc\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "murlind-cli: " + path + ": Ошибка ввода-вывода 32.\n" + kNothingLearned);
  EXPECT_EQ(ReadFile(path), "a\r\n");
  ASSERT_TRUE(other.Release());

  // The same command works once the lock is gone, so the lock was the cause and the failed run
  // left nothing behind that blocks the next one.
  const CliRun again = RunCli({"-f", path, "learn", "-"}, "b\nc\n");
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(ReadFile(path), "a\r\nb\r\nc\r\n");
}

// A shared lock is enough to stop `learn`, since a writer cannot have the file beside a reader.
INSTANTIATE_TEST_SUITE_P(Locks, LearnOnALockedFile, ::testing::Values(LOCK_SH, LOCK_EX),
                         [](const auto& info) { return info.param == LOCK_SH ? "Reading" : "Writing"; });

TEST(LearnOnAnImmutableFile, IsAccessDeniedEvenForRoot) {
  TempFolder folder;
  const std::string path = folder.File("fraz.fra");
  WriteFile(path, "a\r\n");
  // Permission bits do not stop root, but the immutable attribute does, so the test means the same
  // under either user.
  Immutable locked(path);
  if (!locked.on()) GTEST_SKIP() << "this file system refuses chattr +i";
  const CliRun run = RunCli({"-f", path, "learn", "-"}, "b\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "murlind-cli: " + path + ": Нет доступа к файлу.\n" + kNothingLearned);
  EXPECT_EQ(ReadFile(path), "a\r\n");
}

// A reader holds the file: loading works, the first learn cannot.
TEST(TalkOnALockedFile, ThroughAPipeTheFirstFailedLearnEndsTheConversation) {
  TempFolder folder("/dev/shm");
  const std::string path = folder.File("fraz.fra");
  WriteFile(path, "a\r\nb\r\n");
  LockHolder reader(path, LOCK_SH);
  ASSERT_TRUE(reader.WaitUntilTaken());
  // `a` is already known and is answered without a write. `c` is new, and its failed write ends
  // the run, so `d` is never handled.
  const CliRun run = RunCli({"-f", path}, "a\nc\nd\n", {{"MURLIND_CLI_CLOCK", "1"}});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "a\n") << "the known line is answered, the new one is not";
  // The error stands alone here: the line that `learn` adds about nothing being learned does not
  // belong to a conversation.
  EXPECT_EQ(run.err, "murlind-cli: " + path + ": Ошибка ввода-вывода 32.\n");
  EXPECT_EQ(ReadFile(path), "a\r\nb\r\n");
}

}  // namespace
}  // namespace murlind::testing
