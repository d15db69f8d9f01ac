// SPDX-License-Identifier: GPL-3.0-or-later
// The search's worker threads: every part run once, a worker's exception
// back on the caller, calls from parts and from two threads at once, and a
// child made by fork() that has none of the workers.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/search/fork_join.h"

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace murlind::testing {
namespace {

using search::ForkJoinPool;

// Each part's runs, counted.
std::vector<int> RunCounted(ForkJoinPool& pool, std::size_t parts) {
  std::vector<std::atomic<int>> runs(parts);
  pool.Run(parts, [&](std::size_t k) { runs[k].fetch_add(1); });
  std::vector<int> counts;
  for (auto& r : runs) counts.push_back(r.load());
  return counts;
}

TEST(ForkJoin, RunsEveryPartOnceBeforeItReturns) {
  for (unsigned workers : {0u, 1u, 3u}) {
    ForkJoinPool pool(workers);
    EXPECT_EQ(pool.threads(), workers + 1);
    for (std::size_t parts : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{1000}}) {
      SCOPED_TRACE(std::to_string(workers) + " workers, " + std::to_string(parts) + " parts");
      EXPECT_EQ(RunCounted(pool, parts), std::vector<int>(parts, 1));
    }
  }
}

// A part on the caller waits until a worker has taken the other, which
// throws: the exception is the caller's once both are done, and the pool
// still works.
TEST(ForkJoin, AWorkersExceptionIsThrownToTheCaller) {
  ForkJoinPool pool(2);
  const std::thread::id caller = std::this_thread::get_id();
  for (int round = 0; round < 3; ++round) {
    std::atomic<bool> thrown{false};
    const auto part = [&](std::size_t) {
      if (std::this_thread::get_id() != caller) {
        thrown = true;
        throw std::bad_alloc();
      }
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!thrown && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    };
    EXPECT_THROW(pool.Run(2, part), std::bad_alloc);
    EXPECT_TRUE(thrown) << "no worker took a part";
  }
  // The parts not yet started when one throws are left undone: part 0
  // throws at once, every other part takes a millisecond, so all of them
  // would take a third of a second on the three threads.
  std::atomic<int> ran{0};
  EXPECT_THROW(pool.Run(1000,
                        [&](std::size_t k) {
                          ++ran;
                          if (k == 0) throw std::runtime_error("part 0");
                          std::this_thread::sleep_for(std::chrono::milliseconds(1));
                        }),
               std::runtime_error);
  EXPECT_LT(ran.load(), 500);
  EXPECT_EQ(RunCounted(pool, 50), std::vector<int>(50, 1));
}

TEST(ForkJoin, APartThatCallsThePoolRunsItsOwnParts) {
  ForkJoinPool pool(3);
  std::vector<std::atomic<int>> inner(8 * 8);
  pool.Run(8, [&](std::size_t k) { pool.Run(8, [&](std::size_t j) { inner[k * 8 + j].fetch_add(1); }); });
  for (auto& r : inner) EXPECT_EQ(r.load(), 1);
}

// A second caller while the workers serve the first runs its parts alone.
TEST(ForkJoin, TwoCallersAtOnceEachGetAllTheirParts) {
  ForkJoinPool pool(3);
  std::atomic<bool> wrong{false};
  const auto caller = [&] {
    for (int round = 0; round < 200; ++round)
      if (RunCounted(pool, 16) != std::vector<int>(16, 1)) wrong = true;
  };
  std::thread other(caller);
  caller();
  other.join();
  EXPECT_FALSE(wrong);
}

#if !defined(_WIN32)
// The child has the pool but none of its threads: its calls must not wait
// for them, nor its end join them.
TEST(ForkJoin, AForkedChildRunsAndEndsWithoutTheWorkers) {
  auto* pool = new ForkJoinPool(3);
  ASSERT_EQ(RunCounted(*pool, 16), std::vector<int>(16, 1));  // the workers have started
  // The child says how it did through a pipe, as its exit status is not its
  // own under valgrind: the parent's threads' states are lost in the child.
  int said[2];
  ASSERT_EQ(pipe(said), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(20);
    const char right = RunCounted(*pool, 16) == std::vector<int>(16, 1) ? 'y' : 'n';
    delete pool;
    (void)!write(said[1], &right, 1);
    _exit(0);
  }
  close(said[1]);
  char right = 0;
  const ssize_t got = read(said[0], &right, 1);
  close(said[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << "the child hung or died, status " << status;
  EXPECT_EQ(got, 1) << "the child ended before its pool ran and ended";
  EXPECT_EQ(right, 'y');
  delete pool;
}
#endif

}  // namespace
}  // namespace murlind::testing
