// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Forked children for tests that need a second running process: one that
// holds a lock, one that dies at a chosen moment, two that write at once.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <utility>

namespace murlind::testing {

// How a child ended: its exit code, or the signal that killed it.
struct ChildEnd {
  bool exited = false;
  int code = -1;    // exit code when `exited`
  int signal = 0;   // killing signal otherwise
  bool Ok() const { return exited && code == 0; }
};

inline ChildEnd WaitChild(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  ChildEnd end;
  if (WIFEXITED(status)) {
    end.exited = true;
    end.code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    end.signal = WTERMSIG(status);
  }
  return end;
}

// A running child process that runs `body` and exits with its result. The
// destructor kills and reaps a child that was not waited for.
class Child {
 public:
  explicit Child(const std::function<int()>& body) {
    pid_ = ::fork();
    if (pid_ == 0) ::_exit(body() & 0xFF);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  Child(Child&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      WaitChild(pid_);
    }
  }

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  ChildEnd Wait() { return WaitChild(std::exchange(pid_, -1)); }

 private:
  pid_t pid_ = -1;
};

// Runs `body` in a child process and waits for it.
inline ChildEnd RunInChild(const std::function<int()>& body) {
  Child child(body);
  if (!child.started()) return {};
  return child.Wait();
}

// A pipe whose ends are closed with it; one byte through it is a signal
// between parent and child.
class Pipe {
 public:
  Pipe() {
    if (::pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }

  bool ok() const { return fds_[0] >= 0; }
  int read_fd() const { return fds_[0]; }
  int write_fd() const { return fds_[1]; }
  void CloseRead() { Close(fds_[0]); }
  void CloseWrite() { Close(fds_[1]); }

  bool Send(char byte = '.') const {
    for (;;) {
      ssize_t n = ::write(fds_[1], &byte, 1);
      if (n == 1) return true;
      if (n < 0 && errno == EINTR) continue;
      return false;
    }
  }
  // Waits for one byte; false at end of file (the other side is gone).
  bool Receive(char* byte = nullptr) const {
    char c;
    for (;;) {
      ssize_t n = ::read(fds_[0], &c, 1);
      if (n == 1) {
        if (byte) *byte = c;
        return true;
      }
      if (n < 0 && errno == EINTR) continue;
      return false;
    }
  }

 private:
  static void Close(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  int fds_[2];
};

}  // namespace murlind::testing
