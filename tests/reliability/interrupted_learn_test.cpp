// SPDX-License-Identifier: GPL-3.0-or-later
// The real murlind-cli learning a big text, or a window's learn of a huge
// phrase, is stopped by a signal while it writes (Ctrl-C, a logout's SIGHUP,
// SIGTERM, kill -9): the next load reads the old phrases or all of them, and
// the next learn is a whole line.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/rollback_record.h"
#include "tests/reliability/fault_checks.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace murlind::testing {
namespace {

struct SignalCase {
  const char* name;
  int signal;
  friend void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }
};

const std::string kOld = "a\r\nb\r\n";
const std::string kNext = "the cat sleeps on the window";

// A million distinct lines, about 32 MB, which the file takes in one write.
class BigText {
 public:
  BigText() {
    for (int i = 0; i < kLines; ++i) {
      std::string line = "line number " + std::to_string(i) + " yyyyyyyyyyyy";
      text_ += line + "\n";
      all_ += line + "\r\n";
    }
    WriteFile(folder_.File("book.txt"), text_);
  }
  static constexpr int kLines = 1'000'000;
  std::string path() const { return folder_.File("book.txt"); }
  // The phrase file once all of it is learned into kOld.
  std::string whole() const { return kOld + all_; }

 private:
  TempFolder folder_{"/dev/shm"};
  std::string text_, all_;
};

const BigText& Book() {
  static const BigText book;
  return book;
}

class Interrupted : public ::testing::TestWithParam<SignalCase> {};

// Starts murlind-cli learning the book into `phraseFile`, and sends it the
// signal as soon as the file has grown. False when it had ended before.
bool LearnAndInterrupt(const std::string& phraseFile, int signal) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::freopen("/dev/null", "w", stdout);
    ::freopen("/dev/null", "w", stderr);
    ::execl(MURLIND_CLI_PROGRAM, MURLIND_CLI_PROGRAM, "-f", phraseFile.c_str(), "learn", Book().path().c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  bool sent = false;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    struct stat st {};
    if (::stat(phraseFile.c_str(), &st) == 0 && st.st_size > static_cast<off_t>(kOld.size())) {
      ::kill(pid, signal);
      sent = true;
      ::waitpid(pid, &status, 0);
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
  }
  return sent;
}

TEST_P(Interrupted, BigBatchLearnLeavesTheOldOrAllAndTheNextLearnIsWhole) {
#if !defined(MURLIND_CLI_PROGRAM)
  GTEST_SKIP() << "murlind-cli is not built";
#else
  const int signal = GetParam().signal;
  const std::string whole = Book().whole();
  TempFolder folder("/dev/shm");
  const std::string path = folder.File("fraz.fra");
  int torn = 0;
  // Until the signal has cut a write short twice: it may also come before
  // the write began or after it ended.
  for (int attempt = 0; attempt < 8 && torn < 2; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    std::filesystem::remove(folder.File(rollback::RecordName("fraz.fra")));
    WriteFile(path, kOld);
    if (!LearnAndInterrupt(path, signal)) continue;
    const std::string left = ReadFile(path);
    if (left != kOld && left != whole) ++torn;

    PhraseMemory memory(path);
    memory.LoadPhrases();
    const bool old = memory.size() == 3, all = memory.size() == 3 + BigText::kLines;
    ASSERT_TRUE(old || all) << "loaded " << memory.size() - 1 << " phrases from a file of " << left.size()
                            << " bytes";
    memory.LearnPhrase(kNext, nullptr);
    EXPECT_EQ(ReadFile(path), (old ? kOld : whole) + kNext + "\r\n") << "the next learn must be a whole line";
    EXPECT_FALSE(std::filesystem::exists(folder.File(rollback::RecordName("fraz.fra"))));
  }
  std::cout << "[ interrupted ] " << GetParam().name << ": " << torn << " writes cut short\n";
  EXPECT_GT(torn, 0) << "the signal never came in the middle of the write";
#endif
}

// The window's learn of a pasted 32 MB phrase, the process killed with
// SIGKILL while it writes: the same, for one phrase.
TEST(Interrupted, AWindowLearnOfAHugePhraseKilledWhileItWrites) {
  TempFolder folder("/dev/shm");
  const std::string path = folder.File("fraz.fra");
  const std::string huge(32u << 20, 'x');
  int torn = 0;
  for (int attempt = 0; attempt < 8 && torn < 2; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    std::filesystem::remove(folder.File(rollback::RecordName("fraz.fra")));
    WriteFile(path, kOld);
    PhraseMemory memory(path);
    memory.LoadPhrases();
    Child learner([&]() -> int {
      memory.LearnPhrase(huge, nullptr);
      return 0;
    });
    ASSERT_TRUE(learner.started());
    struct stat st {};
    while (::stat(path.c_str(), &st) == 0 && st.st_size <= static_cast<off_t>(kOld.size()) &&
           ::waitpid(learner.pid(), nullptr, WNOHANG) == 0) {
    }
    ::kill(learner.pid(), SIGKILL);
    learner.Wait();
    const std::string left = ReadFile(path);
    if (left != kOld && left != kOld + huge + "\r\n") ++torn;

    const std::vector<std::string> loaded = PhrasesOnDisk(path);
    const bool old = loaded.size() == 2, all = loaded.size() == 3 && loaded[2] == huge;
    ASSERT_TRUE(old || all) << "loaded " << loaded.size() << " phrases from a file of " << left.size() << " bytes";
    memory.LearnPhrase(kNext, nullptr);
    EXPECT_EQ(ReadFile(path), (old ? kOld : kOld + huge + "\r\n") + kNext + "\r\n");
  }
  std::cout << "[ interrupted ] window learn: " << torn << " writes cut short\n";
  EXPECT_GT(torn, 0) << "the kill never came in the middle of the write";
}

INSTANTIATE_TEST_SUITE_P(Signal, Interrupted,
                         ::testing::Values(SignalCase{"CtrlC", SIGINT}, SignalCase{"Logout", SIGHUP},
                                           SignalCase{"Terminate", SIGTERM}, SignalCase{"Kill", SIGKILL}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace murlind::testing
