// SPDX-License-Identifier: GPL-3.0-or-later
// Another program renames a file over the phrase file, or removes it, while a
// learn, a batch learn or an erase waits for the lock, or right after it
// wrote: the operation must end up in the file the name now leads to, never
// only in the one that was replaced.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/batch_learn.h"
#include "core/file_calls.h"
#include "tests/reliability/fault_checks.h"
#include "tests/reliability/fault_makers.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace murlind::testing {
namespace {

namespace fs = std::filesystem;

enum class Operation { kLearn, kBatchLearn, kErase };
enum class Replacement { kRenamedOver, kRemoved };
enum class Moment {
  kWhileWaiting,   // another copy holds the lock meanwhile
  kAfterTheWrite,  // the operation's first change to the file is made
};

struct ReplacedCase {
  const char* name;
  Operation operation;
  Replacement replacement;
  Moment moment;
  std::string after;  // the file under the name afterwards
  friend void PrintTo(const ReplacedCase& c, std::ostream* os) { *os << c.name; }
};

// Whether process `pid` holds a descriptor of the file `inode`.
bool HoldsOpen(pid_t pid, ino_t inode) {
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored)) {
    struct stat st {};
    if (::stat(entry.path().c_str(), &st) == 0 && st.st_ino == inode) return true;
  }
  return false;
}

class Replaced : public ::testing::TestWithParam<ReplacedCase> {
 protected:
  TempFolder folder_{"/dev/shm"};
  std::string path_ = folder_.File("fraz.fra");
  std::string old_ = folder_.File("old-link");  // keeps the replaced file to look at
};

TEST_P(Replaced, WorksOnTheFileTheNameNowLeadsTo) {
  const ReplacedCase& c = GetParam();
  WriteFile(path_, "a\r\n");
  ASSERT_EQ(::link(path_.c_str(), old_.c_str()), 0);
  struct stat st {};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  const std::string replacement = folder_.File("new");
  WriteFile(replacement, "x\r\n");

  auto replace = [&] {
    if (c.replacement == Replacement::kRenamedOver) {
      fs::rename(replacement, path_);
    } else {
      fs::remove(path_);
    }
  };
  PhraseMemory memory(path_);
  memory.LoadPhrases();
  LockHolder other(path_, LOCK_EX);
  ASSERT_TRUE(other.WaitUntilTaken());
  if (c.moment == Moment::kAfterTheWrite) {
    ASSERT_TRUE(other.Release());
  }
  Child worker([&]() -> int {
    bool replaced = false;
    // As if another program came in right after the change.
    if (c.moment == Moment::kAfterTheWrite) {
      file_calls::Watch([&](const file_calls::Change& change) {
        using Kind = file_calls::Change::Kind;
        struct stat changed {};
        if (!replaced && (change.kind == Kind::kWrite || change.kind == Kind::kTruncate) &&
            ::fstat(change.fd, &changed) == 0 && changed.st_ino == st.st_ino) {
          replaced = true;
          replace();
        }
      });
    }
    const auto error = IoErrorOf([&] {
      switch (c.operation) {
        case Operation::kLearn: memory.LearnPhrase("b", nullptr); break;
        case Operation::kErase: memory.ClearPhrases(); break;
        case Operation::kBatchLearn: {
          const std::vector<std::string_view> lines{"b", "c"};
          LearnLines(path_, lines);
          break;
        }
      }
    });
    if (c.moment == Moment::kAfterTheWrite && !replaced) return 11;
    return error ? 10 : 0;
  });
  ASSERT_TRUE(worker.started());
  if (c.moment == Moment::kWhileWaiting) {
    // The worker has opened the file and waits for its lock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!HoldsOpen(worker.pid(), st.st_ino) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(HoldsOpen(worker.pid(), st.st_ino));
    replace();
    ASSERT_TRUE(other.Release());
  }

  const ChildEnd end = worker.Wait();
  EXPECT_TRUE(end.Ok()) << "worker ended with " << end.code << ", signal " << end.signal;
  EXPECT_EQ(ReadFile(path_), c.after);
  if (c.moment == Moment::kWhileWaiting) {
    EXPECT_EQ(ReadFile(old_), "a\r\n") << "the replaced file must stay as it was";
  }
}

using enum Operation;
using enum Replacement;
using enum Moment;

INSTANTIATE_TEST_SUITE_P(
    File, Replaced,
    ::testing::Values(ReplacedCase{"LearnRenamedOver", kLearn, kRenamedOver, kWhileWaiting, "x\r\nb\r\n"},
                      ReplacedCase{"BatchLearnRenamedOver", kBatchLearn, kRenamedOver, kWhileWaiting, "x\r\nb\r\nc\r\n"},
                      ReplacedCase{"EraseRenamedOver", kErase, kRenamedOver, kWhileWaiting, ""},
                      ReplacedCase{"LearnRemoved", kLearn, kRemoved, kWhileWaiting, "b\r\n"},
                      ReplacedCase{"EraseRemoved", kErase, kRemoved, kWhileWaiting, ""},
                      ReplacedCase{"LearnRenamedOverAfterItsWrite", kLearn, kRenamedOver, kAfterTheWrite, "x\r\nb\r\n"},
                      ReplacedCase{"BatchLearnRenamedOverAfterItsWrite", kBatchLearn, kRenamedOver, kAfterTheWrite,
                                   "x\r\nb\r\nc\r\n"},
                      ReplacedCase{"EraseRenamedOverAfterItsCut", kErase, kRenamedOver, kAfterTheWrite, ""},
                      ReplacedCase{"LearnRemovedAfterItsWrite", kLearn, kRemoved, kAfterTheWrite, "b\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace murlind::testing
