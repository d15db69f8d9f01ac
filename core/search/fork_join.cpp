// SPDX-License-Identifier: GPL-3.0-or-later
// The search's worker threads: how a call's parts are handed out and waited for.
#include "core/search/fork_join.h"

#include <algorithm>
#include <cassert>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace murlind::search {
namespace {

// Set while a thread runs a part, so that a part that itself calls the
// pool runs its own parts rather than wait for the threads it keeps busy.
thread_local bool inPart = false;

// The process that runs the workers. A child made by fork() has none of
// them: it must neither wait for them nor join them (a join would never
// return). Windows has no fork.
long ThisProcess() noexcept {
#if defined(_WIN32)
  return 1;
#else
  return static_cast<long>(::getpid());
#endif
}

}  // namespace

ForkJoinPool::ForkJoinPool(unsigned workers) : workers_(workers) {}

bool ForkJoinPool::Forked() const noexcept {
  const long started = process_.load(std::memory_order_acquire);
  return started != 0 && started != ThisProcess();
}

ForkJoinPool::~ForkJoinPool() {
  if (Forked()) {
    // The child's copies of the conditions still count the parent's
    // workers as waiting: they are left as they are, with the threads.
    for (std::thread& t : threads_) t.detach();
    (void)locks_.release();
    return;
  }
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

ForkJoinPool& ForkJoinPool::Shared() {
  static ForkJoinPool pool(std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads) - 1);
  return pool;
}

// Under mutex_. A thread that cannot be had leaves its parts to the others.
void ForkJoinPool::Start() {
  started_ = true;
  process_.store(ThisProcess(), std::memory_order_release);
  try {
    threads_.reserve(workers_);
    for (unsigned i = 0; i < workers_; ++i) threads_.emplace_back([this] { Work(); });
  } catch (...) {
  }
}

void ForkJoinPool::Dispatch(std::size_t parts, Call call, void* fn) {
  Job job{call, fn, parts, {}, {}, {}};
  std::unique_lock<std::mutex> calling;
  // A child made by fork() keeps away from the locks too: a worker may have
  // held one when the parent forked.
  if (parts > 1 && workers_ > 0 && !inPart && !Forked()) calling = std::unique_lock(locks_->calling, std::try_to_lock);
  bool posted = false;
  if (calling.owns_lock()) {
    std::lock_guard lock(mutex_);
    if (!started_) Start();
    posted = !threads_.empty();
    if (posted) {
      job_ = &job;
      ++posted_;
    }
  }
  if (posted) wake_.notify_all();
  TakeParts(job);
  if (posted) {
    // No worker joins once job_ is gone; those that did leave when their parts are done.
    std::unique_lock lock(mutex_);
    job_ = nullptr;
    left_.wait(lock, [&] { return joined_ == 0; });
  }
  if (job.error) std::rethrow_exception(job.error);
}

void ForkJoinPool::TakeParts(Job& job) noexcept {
  const bool outer = inPart;
  inPart = true;
  for (std::size_t k; (k = job.next.fetch_add(1, std::memory_order_relaxed)) < job.parts;) {
    try {
      job.call(job.fn, k);
    } catch (...) {
      if (!job.failed.exchange(true)) job.error = std::current_exception();
      job.next.store(job.parts, std::memory_order_relaxed);
    }
  }
  inPart = outer;
}

void ForkJoinPool::Work() noexcept {
  std::uint64_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || (job_ != nullptr && posted_ != seen); });
    if (stop_) return;
    seen = posted_;
    Job* const job = job_;
    ++joined_;
    lock.unlock();
    TakeParts(*job);
    lock.lock();
    if (--joined_ == 0) left_.notify_all();
  }
}

}  // namespace murlind::search
