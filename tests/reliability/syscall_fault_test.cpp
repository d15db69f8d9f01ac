// SPDX-License-Identifier: GPL-3.0-or-later
// Faults that no file system here produces on demand (EIO from the disk, no
// free file handle, a failing sync), injected into one system call of a child
// process: the error must carry the right code and the file must keep its
// bytes, which also proves that each of these calls is made and checked.

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "tests/reliability/fault_checks.h"
#include "tests/reliability/syscall_fault.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace murlind::testing {
namespace {

enum class Operation { kLoad, kLearn, kErase };

struct SyscallCase {
  const char* name;
  Operation operation;  // done after loading `before` without faults
  std::string before;
  int nr;
  int err;
  int code;           // the error reported
  std::string after;  // the file afterwards
  Count count;        // the counter afterwards
  friend void PrintTo(const SyscallCase& c, std::ostream* os) { *os << c.name; }
};

// What the child saw, sent back through a pipe.
struct Seen {
  int code = 0;
  Count count = -1;
  bool loaded = false;
};

class SyscallFault : public ::testing::TestWithParam<SyscallCase> {};

TEST_P(SyscallFault, ReportsTheCodeAndKeepsTheFile) {
  const auto& c = GetParam();
  if (!CanInjectSyscallFaults()) GTEST_SKIP() << "no seccomp filter for this architecture";
  TempFolder folder("/dev/shm");
  const std::string path = folder.File("fraz.fra");
  WriteFile(path, c.before);
  Pipe report;
  ASSERT_TRUE(report.ok());

  const ChildEnd end = RunInChild([&]() -> int {
    PhraseMemory memory(path);
    if (c.operation != Operation::kLoad) memory.LoadPhrases();
    if (!FailSyscall(c.nr, c.err)) return 20;
    const auto error = IoErrorOf([&] {
      switch (c.operation) {
        case Operation::kLoad: memory.LoadPhrases(); break;
        case Operation::kLearn: memory.LearnPhrase("b", nullptr); break;
        case Operation::kErase: memory.ClearPhrases(); break;
      }
    });
    const Seen seen{error ? error->code : 0, memory.count(), memory.loaded()};
    return ::write(report.write_fd(), &seen, sizeof seen) == sizeof seen ? 0 : 21;
  });
  ASSERT_TRUE(end.Ok()) << "child ended with " << end.code << ", signal " << end.signal;
  Seen seen;
  ASSERT_EQ(::read(report.read_fd(), &seen, sizeof seen), static_cast<ssize_t>(sizeof seen));
  EXPECT_EQ(seen.code, c.code);
  EXPECT_EQ(seen.count, c.count);
  EXPECT_EQ(seen.loaded, c.count > 0);
  EXPECT_EQ(ReadFile(path), c.after);
}

using enum Operation;
const std::string kA = "a\r\n";
const std::string kAZ = "a\r\n\x1Az";

INSTANTIATE_TEST_SUITE_P(
    Injected, SyscallFault,
    ::testing::Values(
        SyscallCase{"LearnSyncFails", kLearn, kA, SYS_fdatasync, EIO, 1117, kA, 3},
        SyscallCase{"LearnSyncFailsAfterCut", kLearn, kAZ, SYS_fdatasync, EIO, 1117, kAZ, 3},
        SyscallCase{"LearnWriteFails", kLearn, kA, SYS_pwrite64, EIO, 1117, kA, 3},
        SyscallCase{"LearnWriteFindsNoSpace", kLearn, kA, SYS_pwrite64, ENOSPC, 112, kA, 3},
        SyscallCase{"LearnWriteOverQuota", kLearn, kA, SYS_pwrite64, EDQUOT, 112, kA, 3},
        SyscallCase{"LearnNoFreeHandle", kLearn, kA, SYS_openat, EMFILE, 4, kA, 3},
        SyscallCase{"LearnSystemOutOfHandles", kLearn, kA, SYS_openat, ENFILE, 4, kA, 3},
        SyscallCase{"LearnLockingUnsupported", kLearn, kA, SYS_flock, ENOLCK, ENOLCK, kA, 3},
        SyscallCase{"LearnCtrlZCutFails", kLearn, kAZ, SYS_ftruncate, EIO, 1117, kAZ, 3},
        SyscallCase{"LearnTailReadFails", kLearn, kA, SYS_pread64, EIO, 1117, kA, 3},
        // The phrase was synced before the close failed: it is on disk, only
        // the report comes late.
        SyscallCase{"LearnCloseFailsAfterSync", kLearn, kA, SYS_close, EIO, 1117, kA + "b\r\n", 3},
        SyscallCase{"LoadNoFreeHandle", kLoad, kA, SYS_openat, EMFILE, 4, kA, 0},
        // The first read fails: nothing was read completely, the greeting stands alone.
        SyscallCase{"LoadReadFails", kLoad, kA, SYS_read, EIO, 1117, kA, 1},
        SyscallCase{"EraseTruncateFails", kErase, kA, SYS_ftruncate, EIO, 1117, kA, 2},
        // The file was emptied but not synced: the memory is kept, as for any
        // failed erase, and the next erase empties the file again.
        SyscallCase{"EraseSyncFails", kErase, kA, SYS_fdatasync, EIO, 1117, "", 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace murlind::testing
