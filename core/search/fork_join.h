// SPDX-License-Identifier: GPL-3.0-or-later
// A few worker threads kept for the word search, which splits one call's
// work into parts, runs them on the workers and the calling thread, and
// waits for every part before it returns: fork-join.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace murlind::search {

// Unlike OnThreads (on_threads.h), which gives each part of a long index
// build a thread of its own, the pool keeps its threads from one call to the
// next, as an exchange is too short to pay for starting them. They start at
// the first call that has parts for them and are joined when the pool ends
// (the shared one at the program's exit).
class ForkJoinPool {
 public:
  // A pool of `workers` threads besides the calling one.
  explicit ForkJoinPool(unsigned workers);
  ~ForkJoinPool();
  ForkJoinPool(const ForkJoinPool&) = delete;
  ForkJoinPool& operator=(const ForkJoinPool&) = delete;

  // The one the search uses: min(hardware threads, kMostThreads) threads
  // with the calling one.
  static constexpr unsigned kMostThreads = 8;
  static ForkJoinPool& Shared();

  // The threads a call may run on, the calling one included.
  unsigned threads() const noexcept { return workers_ + 1; }

  // Runs f(k) once for each k in [0, parts) and returns when all are done.
  // The calling thread takes parts too: all of them when the pool is busy
  // with another call (or this is one of its parts calling), or has no
  // thread to give. The first exception a part throws is thrown here once
  // every part that started has ended; the parts not yet started are then
  // left undone.
  template <class F>
  void Run(std::size_t parts, F&& f) {
    using Fn = std::remove_reference_t<F>;
    Dispatch(parts, [](void* fn, std::size_t k) { (*static_cast<Fn*>(fn))(k); },
             const_cast<void*>(static_cast<const void*>(&f)));
  }

 private:
  using Call = void (*)(void*, std::size_t);
  struct Job {
    Call call;
    void* fn;
    std::size_t parts;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr error;  // the first, set by whoever turned `failed` true
  };

  void Dispatch(std::size_t parts, Call call, void* fn);
  void Start();
  bool Forked() const noexcept;
  void Work() noexcept;
  void TakeParts(Job& job) noexcept;

  // The locks, apart: a child made by fork() inherits them in whatever
  // state the parent's threads left them, and can neither use nor destroy
  // them (destroying a condition a worker waited on waits for it forever).
  struct Locks {
    std::mutex calling;  // held by the one call the workers serve
    std::mutex mutex;
    std::condition_variable wake, left;
  };

  const unsigned workers_;
  std::unique_ptr<Locks> locks_ = std::make_unique<Locks>();
  std::mutex& mutex_ = locks_->mutex;
  std::condition_variable& wake_ = locks_->wake;
  std::condition_variable& left_ = locks_->left;
  Job* job_ = nullptr;        // the call the workers may join, under mutex_
  unsigned joined_ = 0;       // workers taking parts of it, under mutex_
  std::uint64_t posted_ = 0;  // calls posted so far, under mutex_
  bool stop_ = false;
  bool started_ = false;
  std::atomic<long> process_{0};  // the process that started the threads, or 0
  std::vector<std::thread> threads_;
};

}  // namespace murlind::search
