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
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace murlind::testing {
namespace {

// Takes the lock in a child process and keeps it until told to let go or killed.
class LockHolder {
 public:
  LockHolder(const std::string& path, int how)
      : child_([this, path, how]() -> int {
          taken_.CloseRead();
          release_.CloseWrite();
          const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
          if (fd < 0 || ::flock(fd, how | LOCK_NB) != 0) return 1;
          taken_.Send();
          release_.Receive();  // returns at the parent's word or when the parent dies
          return 0;
        }) {}

  bool WaitUntilTaken() { return taken_.Receive(); }
  bool Release() { return release_.Send() && child_.Wait().Ok(); }
  void Die() {
    ::kill(child_.pid(), SIGKILL);
    child_.Wait();
  }

 private:
  Pipe taken_;
  Pipe release_;
  Child child_;  // last: the pipes exist before the child starts
};

struct HolderCase {
  const char* name;
  int how;
  bool loadConflicts;  // a shared lock still lets another copy read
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
