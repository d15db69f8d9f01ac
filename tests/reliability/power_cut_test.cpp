// SPDX-License-Identifier: GPL-3.0-or-later
// A power cut on ext4 between a learn's write and its sync: the journal had
// already taken the file's new size, its data had not reached the disk, so
// after the journal's replay the file ends in NUL bytes where the phrase
// should be. The next load must read the old phrases, and the next learn
// must be a whole line of its own, not joined onto the NULs.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/batch_learn.h"
#include "core/file_calls.h"
#include "core/rollback_record.h"
#include "tests/reliability/ext4_image.h"
#include "tests/reliability/fault_checks.h"
#include "tests/support/file_model.h"
#include "tests/support/temp_folder.h"

namespace murlind::testing {
namespace {

enum class Operation { kLearn, kBatchLearn };

struct PowerCutCase {
  const char* name;
  Operation operation;
  std::string before;
  friend void PrintTo(const PowerCutCase& c, std::ostream* os) { *os << c.name; }
};

bool SyncFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  const bool synced = fd >= 0 && ::write(fd, "x", 1) == 1 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  return synced;
}

// The rows run as parallel processes, and one row's sync() would write
// another's phrase to its disk before the cut is taken: they take turns.
class TakingTurns {
 public:
  TakingTurns() : fd_(::open("/dev/shm/murlind-power-cut.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~TakingTurns() {
    if (fd_ >= 0) ::close(fd_);
  }
  TakingTurns(const TakingTurns&) = delete;
  TakingTurns& operator=(const TakingTurns&) = delete;

 private:
  int fd_;
};

class PowerCut : public ::testing::TestWithParam<PowerCutCase> {
 protected:
  TempFolder work_{"/dev/shm"};
};

TEST_P(PowerCut, NulsWhereThePhraseShouldBeLoadAsTheOldPhrases) {
  const PowerCutCase& c = GetParam();
  const std::string cutImage = (work_.path() / "cut.img").string();
  bool copied = false;
  {
    const TakingTurns turn;
    Ext4Image disk(work_.path() / "disk.img", work_.path() / "disk");
    if (!disk.mounted()) GTEST_SKIP() << disk.error() << "; this fault needs root with loop devices";
    const std::string path = disk.File("fraz.fra");
    WriteFile(path, c.before);
    ASSERT_TRUE(SyncFile(disk.File("before")));
    ::sync();
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);

    PhraseMemory memory(path);
    memory.LoadPhrases();
    // The power goes the moment the phrase is written: another file's sync
    // commits the journal, which holds the phrase file's new size, and the
    // disk is copied as it is.
    file_calls::Watch([&](const file_calls::Change& change) {
      struct stat changed {};
      if (!copied && change.kind == file_calls::Change::Kind::kWrite && ::fstat(change.fd, &changed) == 0 &&
          changed.st_ino == st.st_ino)
        copied = SyncFile(disk.File("other")) && disk.CopyDiskTo(cutImage);
    });
    if (c.operation == Operation::kLearn) {
      memory.LearnPhrase("the cat sleeps on the window", nullptr);
    } else {
      const std::vector<std::string_view> lines{"first", "second"};
      LearnLines(path, lines);
    }
    file_calls::Watch(nullptr);
  }
  ASSERT_TRUE(copied);

  Ext4Image cut(cutImage, work_.path() / "cut", true);
  ASSERT_TRUE(cut.mounted()) << cut.error();
  const std::string path = cut.File("fraz.fra");
  const std::string left = ReadFile(path);
  if (left.size() <= c.before.size()) GTEST_SKIP() << "this kernel's ext4 did not commit the new size before the data";
  ASSERT_EQ(left.find_first_not_of('\0', c.before.size()), std::string::npos) << "the cut left data, not NULs";
  EXPECT_TRUE(std::filesystem::exists(cut.File(rollback::RecordName("fraz.fra"))));

  EXPECT_EQ(PhrasesOnDisk(path), model::ReadPhrases(c.before));
  EXPECT_EQ(ReadFile(path), left) << "loading changes nothing";
  PhraseMemory next(path);
  next.LoadPhrases();
  next.LearnPhrase("c", nullptr);
  std::string expected = c.before;
  model::Append(expected, "c");
  EXPECT_EQ(ReadFile(path), expected);
  EXPECT_FALSE(std::filesystem::exists(cut.File(rollback::RecordName("fraz.fra"))));
}

INSTANTIATE_TEST_SUITE_P(Ext4, PowerCut,
                         ::testing::Values(PowerCutCase{"Learn", Operation::kLearn, "a\r\nb\r\n"},
                                           // The last line without its end is still joined by the next learn.
                                           PowerCutCase{"LearnOntoALineWithoutItsEnd", Operation::kLearn, "a\r\nb"},
                                           PowerCutCase{"BatchLearn", Operation::kBatchLearn, "a\r\nb\r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace murlind::testing
