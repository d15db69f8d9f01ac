// SPDX-License-Identifier: GPL-3.0-or-later
// The disk fills up while a phrase is appended: the file must get back exactly
// the bytes it had, so that no fragment of the phrase joins the next one.

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/reliability/fault_checks.h"
#include "tests/reliability/fault_makers.h"
#include "tests/reliability/scratch_mount.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace murlind::testing {
namespace {

struct DiskFullCase {
  const char* name;
  std::string before;     // the phrase file when the program starts
  std::string phrase;     // learned on the full disk
  std::string afterNext;  // the file once "next" is learned with room again
  friend void PrintTo(const DiskFullCase& c, std::ostream* os) { *os << c.name; }
};

class DiskFull : public ::testing::TestWithParam<DiskFullCase> {
 protected:
  TempFolder folder_;
};

TEST_P(DiskFull, FailedAppendLeavesTheOldBytesAndTheNextPhraseWhole) {
  const auto& c = GetParam();
  ScratchMount disk(folder_.path() / "disk", "size=64k");
  MURLIND_SKIP_UNLESS_MOUNTED(disk);
  const std::string path = disk.File("fraz.fra");
  WriteFile(path, c.before);
  PhraseMemory memory(path);
  memory.LoadPhrases();
  const Count countBefore = memory.count();
  ASSERT_TRUE(FillDisk(disk.File("filler")));

  const auto error = IoErrorOf([&] { memory.LearnPhrase(c.phrase, nullptr); });
  ASSERT_TRUE(error) << "learning on a full disk must fail";
  EXPECT_EQ(error->code, 112);
  EXPECT_EQ(error->message, "I/O error 112");
  EXPECT_EQ(ReadFile(path), c.before) << "the file must hold exactly its old bytes";
  EXPECT_EQ(memory.count(), countBefore + 1) << "memory keeps the phrase";
  EXPECT_EQ(memory.text(*memory.head()), c.phrase);

  std::filesystem::remove(disk.File("filler"));
  memory.LearnPhrase("next", nullptr);
  EXPECT_EQ(ReadFile(path), c.afterNext);
}

INSTANTIATE_TEST_SUITE_P(
    Append, DiskFull,
    ::testing::Values(
        // The first page takes part of the phrase before the disk runs out.
        DiskFullCase{"LongPhrasePartlyFits", "a\r\nb\r\n", std::string(20000, 'x'), "a\r\nb\r\nnext\r\n"},
        // The file fills its last page exactly: not one byte fits.
        DiskFullCase{"NotOneByteFits", std::string(4094, 'a') + "\r\n", "c",
                     std::string(4094, 'a') + "\r\nnext\r\n"},
        // The Ctrl-Z cut happened before the write failed: it is undone too.
        DiskFullCase{"CutTailIsPutBack", "a\r\n\x1Axyz", std::string(20000, 'x'), "a\r\nnext\r\n"},
        // A last line without a line end must not take a fragment either.
        DiskFullCase{"UnendedLastLineStaysAsItWas", "a", std::string(20000, 'x'), "anext\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// No inode is left: the missing phrase file cannot even be created.
TEST(DiskFullNoInode, MissingFileIsNotCreatedAndThePhraseStaysInMemory) {
  TempFolder folder;
  ScratchMount disk(folder.path() / "disk", "size=64k,nr_inodes=1");
  MURLIND_SKIP_UNLESS_MOUNTED(disk);
  const std::string path = disk.File("fraz.fra");
  PhraseMemory memory(path);
  const auto error = IoErrorOf([&] { memory.LearnPhrase("a", nullptr); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, 112);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(Phrases(memory), std::vector<std::string>{"a"});
  EXPECT_EQ(memory.count(), 1);
}

// A file size limit (RLIMIT_FSIZE) stops the write part-way with EFBIG, which
// is not a full disk and so keeps its own code; the rollback is the same.
TEST(FileSizeLimit, FailedAppendLeavesTheOldBytes) {
  TempFolder folder("/dev/shm");
  const std::string path = folder.File("fraz.fra");
  WriteFile(path, "a\r\n");
  const ChildEnd end = RunInChild([&]() -> int {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64, 64};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    PhraseMemory memory(path);
    memory.LoadPhrases();
    const auto error = IoErrorOf([&] { memory.LearnPhrase(std::string(200, 'x'), nullptr); });
    if (!error) return 11;
    if (error->code != EFBIG || error->message != "I/O error " + std::to_string(EFBIG)) return 12;
    if (ReadFile(path) != "a\r\n") return 13;
    // The rollback gave the room back: a short phrase still fits under the limit.
    if (IoErrorOf([&] { memory.LearnPhrase("b", nullptr); })) return 14;
    return 0;
  });
  EXPECT_TRUE(end.Ok()) << "child failed at step " << end.code << " (signal " << end.signal << ")";
  EXPECT_EQ(ReadFile(path), "a\r\nb\r\n");
}

}  // namespace
}  // namespace murlind::testing
