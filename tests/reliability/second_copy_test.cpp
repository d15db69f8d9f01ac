// SPDX-License-Identifier: GPL-3.0-or-later
// A second running copy of the program, a real process, holds the phrase
// file's lock: this copy waits a short while for it, then reports the
// conflict, never puts a byte into the file meanwhile, and does not take a
// phrase the file refused for known.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/batch_learn.h"
#include "core/reply_engine.h"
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

enum class Operation { kLoad, kLearn, kBatchLearn, kErase };

struct WaitCase {
  const char* name;
  Operation operation;
  std::string after;  // the file afterwards
  friend void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }
};

class LockLetGo : public ::testing::TestWithParam<WaitCase> {
 protected:
  TempFolder folder_{"/dev/shm"};
  std::string path_ = folder_.File("fraz.fra");
};

// The other copy lets go well within the wait (its learn or load takes
// milliseconds; here it is held for a quarter of a second): the operation
// waits for it and succeeds.
TEST_P(LockLetGo, WithinTheWaitTheOperationWaitsAndSucceeds) {
  const WaitCase& c = GetParam();
  WriteFile(path_, "a\r\n");
  PhraseMemory memory(path_);
  memory.LoadPhrases();
  LockHolder other(path_, LOCK_EX);
  ASSERT_TRUE(other.WaitUntilTaken());
  bool released = false;
  std::thread letGo([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    released = other.Release();
  });
  const auto error = IoErrorOf([&] {
    switch (c.operation) {
      case Operation::kLoad: memory.LoadPhrases(); break;
      case Operation::kLearn: memory.LearnPhrase("b", nullptr); break;
      case Operation::kErase: memory.ClearPhrases(); break;
      case Operation::kBatchLearn: {
        const std::vector<std::string_view> lines{"b", "c"};
        LearnLines(path_, lines);
        break;
      }
    }
  });
  letGo.join();
  EXPECT_TRUE(released);
  EXPECT_FALSE(error) << error->message;
  EXPECT_EQ(ReadFile(path_), c.after);
}

INSTANTIATE_TEST_SUITE_P(Operation, LockLetGo,
                         ::testing::Values(WaitCase{"Load", Operation::kLoad, "a\r\n"},
                                           WaitCase{"Learn", Operation::kLearn, "a\r\nb\r\n"},
                                           WaitCase{"BatchLearn", Operation::kBatchLearn, "a\r\nb\r\nc\r\n"},
                                           WaitCase{"Erase", Operation::kErase, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// A phrase typed while the other copy held the file past the wait is not in
// the file, so it is not known either: typed again later, it is saved then,
// also when other phrases came after it.
TEST_F(SecondCopy, APhraseTheFileRefusedIsSavedWhenTypedAgain) {
  WriteFile(path_, "a\r\n");
  PhraseMemory memory(path_);
  memory.LoadPhrases();
  auto exchange = [&](std::string_view input) {
    return IoErrorOf([&] { Respond(memory, input, [](std::string_view) {}, nullptr, [] { return 7u; }); });
  };
  {
    LockHolder other(path_, LOCK_EX);
    ASSERT_TRUE(other.WaitUntilTaken());
    const auto refused = exchange("b");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, 32);
    ASSERT_TRUE(other.Release());
  }
  EXPECT_EQ(memory.count(), 3) << "the counter keeps the refused phrase";
  EXPECT_FALSE(exchange("c"));
  EXPECT_FALSE(memory.FindPhrase("b")) << "the file never took it";
  EXPECT_FALSE(exchange("b"));
  EXPECT_EQ(ReadFile(path_), "a\r\nc\r\nb\r\n");
  EXPECT_FALSE(exchange("d"));
  EXPECT_TRUE(memory.FindPhrase("b")) << "saved now, it is known";
  EXPECT_FALSE(exchange("b"));
  EXPECT_EQ(ReadFile(path_), "a\r\nc\r\nb\r\nd\r\n") << "a known phrase is not written again";
  EXPECT_EQ(PhrasesOnDisk(path_), (std::vector<std::string>{"a", "c", "b", "d"}));
}

#if defined(MURLIND_CLI_PROGRAM) && defined(__x86_64__)
// The system call a process is stopped in, as /proc/PID/syscall shows it:
// its number and its second argument.
bool StoppedIn(pid_t pid, long nr, long second) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long seen = -1;
  std::string fd, arg;
  if (!(in >> seen >> fd >> arg)) return false;
  return seen == nr && std::stol(arg, nullptr, 16) == second;
}

// The only child of `pid`, once it has one.
pid_t ChildOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  pid_t child = 0;
  return in >> child ? child : 0;
}
#endif

struct BatchCase {
  const char* name;
  int delayedFlock;  // which flock call of murlind-cli strace holds up: 2 lets go of the shared lock, 3 takes the exclusive one
  friend void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.name; }
};

class BatchBeside : public ::testing::TestWithParam<BatchCase> {
 protected:
  TempFolder folder_{"/dev/shm"};
  std::string path_ = folder_.File("fraz.fra");
};

// murlind-cli learn reads and decides under a shared lock, so another copy
// may load meanwhile but not write; when another copy learned between its
// letting go of the shared lock and taking the exclusive one (strace holds it
// up there), it decides again: the phrase the other copy learned is known
// and not written twice.
TEST_P(BatchBeside, ReadsUnderASharedLockAndDecidesAgainAfterAChange) {
#if !defined(MURLIND_CLI_PROGRAM) || !defined(__x86_64__)
  GTEST_SKIP() << "needs murlind-cli on x86-64";
#else
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is missing";
  const BatchCase& c = GetParam();
  WriteFile(path_, "a\r\n");
  const std::string book = folder_.File("book.txt");
  // "z" last: had the cli kept what it decided before the window learned z,
  // z would go in twice. (Were it first, the rule that the newest phrase is
  // learned again would learn it twice anyway.)
  WriteFile(book, "new\nz\n");
  const std::string inject = "flock:delay_enter=1500000:when=" + std::to_string(c.delayedFlock);
  const pid_t tracer = ::fork();
  if (tracer == 0) {
    ::freopen("/dev/null", "w", stdout);
    ::freopen("/dev/null", "w", stderr);
    // A sanitizer build's leak check cannot run under a tracer.
    const char* asan = std::getenv("ASAN_OPTIONS");
    ::setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
    ::execlp("strace", "strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=flock", "-e",
             ("inject=" + inject).c_str(), MURLIND_CLI_PROGRAM, "-f", path_.c_str(), "learn", book.c_str(),
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  constexpr long kFlock = 73;  // x86-64
  const long operation = c.delayedFlock == 2 ? LOCK_UN : LOCK_EX | LOCK_NB;
  pid_t cli = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!(cli = ChildOf(tracer)) || !StoppedIn(cli, kFlock, operation)) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "murlind-cli never reached the held-up flock";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const int probe = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  if (c.delayedFlock == 2) {
    // Still deciding, under the shared lock: a reader may, a writer may not.
    EXPECT_EQ(::flock(probe, LOCK_SH | LOCK_NB), 0);
    ::flock(probe, LOCK_UN);
    EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0);
    PhraseMemory window(path_);
    EXPECT_FALSE(IoErrorOf([&] { window.LoadPhrases(); })) << "the window loads while the cli decides";
  } else {
    PhraseMemory window(path_);
    window.LoadPhrases();
    EXPECT_FALSE(IoErrorOf([&] { window.LearnPhrase("z", nullptr); })) << "the window learns in between";
  }
  ::close(probe);
  int status = 0;
  ::waitpid(tracer, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadFile(path_), c.delayedFlock == 2 ? "a\r\nnew\r\nz\r\n" : "a\r\nz\r\nnew\r\n") << "each line once";
#endif
}

INSTANTIATE_TEST_SUITE_P(Cli, BatchBeside,
                         ::testing::Values(BatchCase{"WhileItDecides", 2}, BatchCase{"BetweenItsLocks", 3}),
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
