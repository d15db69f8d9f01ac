// SPDX-License-Identifier: GPL-3.0-or-later
// The conversation on a terminal: readline's prompt, the answer after
// "Мурлинд: ", the history within the session, and Ctrl-D to end.

#include <pty.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "tests/cli/iconv_text.h"
#include "tests/cli/run_cli.h"
#include "tests/support/temp_folder.h"

namespace murlind::testing {
namespace {

// Runs murlind-cli on a pseudo-terminal and talks to it as a user would. The constructor forks the
// child, Type sends keys to the master side, and WaitFor gathers what comes back in output_ until
// a text has been seen often enough. The test waits for each prompt before it types again, and
// reads the phrase file only after Wait has seen the child end.
class Terminal {
 public:
  explicit Terminal(const std::string& phraseFile) {
    pid_ = ::forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      ::setenv("TERM", "xterm", 1);
      ::setenv("MURLIND_CLI_CLOCK", "4242", 1);
      // Done after the fork, so only the child's environment changes and the test process keeps
      // its own.
      UseLanguage(kRussian);
      ::unsetenv("INPUTRC");
      ::execl(MURLIND_CLI_PROGRAM, MURLIND_CLI_PROGRAM, "-f", phraseFile.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~Terminal() {
    // Wait leaves pid_ at -1, so a reaped child is not signalled again; one left behind by a
    // failed assertion is killed here.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }

  bool started() const { return pid_ > 0; }
  void Type(const std::string& keys) { ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }

  // Reads until `text` has appeared `times` times in all the output; false after 10 s.
  bool WaitFor(const std::string& text, int times = 1) {
    // Fixed once for the whole call, so output that keeps arriving without the text cannot prolong
    // the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Count(text) < times) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buf[4096];
      const ssize_t n = ::read(master_, buf, sizeof buf);
      // On Linux reading the master fails with EIO once the child's side is closed, so an ended
      // child may show as -1 rather than 0.
      if (n <= 0) return Count(text) >= times;
      output_.append(buf, static_cast<std::size_t>(n));
    }
    return true;
  }

  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const std::string& output() const { return output_; }

 private:
  int Count(const std::string& text) const {
    int n = 0;
    // Counts from the start of the session, so `times` is a running total: the prompt after the
    // first answer is number 2.
    for (std::size_t pos = output_.find(text); pos != std::string::npos; pos = output_.find(text, pos + 1)) ++n;
    return n;
  }
  pid_t pid_ = -1;
  int master_ = -1;
  std::string output_;
};

TEST(TerminalTalk, AnswersAfterThePromptKeepsHistoryAndEndsWithCtrlD) {
  TempFolder folder("/dev/shm");
  const std::string path = folder.File("fraz.fra");
  WriteFile(path, ToCp1251("кот спит\r\n"));
  Terminal terminal(path);
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.WaitFor("Вы: ")) << terminal.output();
  terminal.Type("кот\r");
  ASSERT_TRUE(terminal.WaitFor("Мурлинд: кот спит\r\n")) << terminal.output();
  ASSERT_TRUE(terminal.WaitFor("Вы: ", 2)) << terminal.output();
  // The up arrow brings the line back: the newest phrase, so learned again.
  terminal.Type("\x1B[A\r");
  ASSERT_TRUE(terminal.WaitFor("Мурлинд: ", 2)) << terminal.output();
  ASSERT_TRUE(terminal.WaitFor("Вы: ", 3)) << terminal.output();
  // Ctrl-D ends the input only on an empty line, hence the wait for the third prompt.
  terminal.Type("\x04");
  EXPECT_EQ(terminal.Wait(), 0) << terminal.output();
  EXPECT_EQ(ReadFile(path), ToCp1251("кот спит\r\nкот\r\nкот\r\n"));
}

}  // namespace
}  // namespace murlind::testing
