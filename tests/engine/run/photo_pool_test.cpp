// The pool of photo tasks: never more than `jobs` in flight, never more estimated memory in
// flight than the budget except one task alone, a task no longer wanted after its wait
// never begun, and with one job everything on the submitting thread.
#include "run/photo_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace shrinkwell {
namespace {

// Tracks how many tasks and how much memory are in flight at once, at their peak.
struct InFlight {
  std::atomic<int> tasks{0}, most_tasks{0};
  std::atomic<std::uint64_t> memory{0}, most_memory{0};
  void Run(std::uint64_t bytes) {
    const int now = ++tasks;
    const std::uint64_t held = memory += bytes;
    int seen = most_tasks;
    while (now > seen && !most_tasks.compare_exchange_weak(seen, now)) {}
    std::uint64_t seen_memory = most_memory;
    while (held > seen_memory && !most_memory.compare_exchange_weak(seen_memory, held)) {}
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // so that tasks overlap
    memory -= bytes;
    --tasks;
  }
};

TEST(PhotoPoolTest, NeverMoreThanItsJobs) {
  InFlight flight;
  std::atomic<int> ran{0};
  {
    PhotoPool pool(3);
    for (int i = 0; i < 30; ++i) {
      ASSERT_TRUE(pool.Submit([&] { flight.Run(0), ++ran; }, 0, [] { return true; }));
    }
    pool.Wait();
    EXPECT_EQ(ran.load(), 30);
  }
  EXPECT_LE(flight.most_tasks.load(), 3);
  EXPECT_GE(flight.most_tasks.load(), 1);
}

TEST(PhotoPoolTest, WithinTheBudgetOrAlone) {
  InFlight flight;
  std::atomic<int> alone_with{-1};
  {
    PhotoPool pool(4, 100);
    for (int i = 0; i < 20; ++i) {
      const std::uint64_t bytes = i == 7 ? 500 : 40;  // one over the budget by itself
      pool.Submit(
          [&, bytes] {
            if (bytes == 500) alone_with = flight.tasks.load();
            flight.Run(bytes);
          },
          bytes, [] { return true; });
    }
  }  // the destructor waits for the tasks in flight
  EXPECT_EQ(alone_with.load(), 0);  // nothing else was in flight when it began
  // The large one ran alone; the others never went over 100 together (at most two of 40).
  EXPECT_LE(flight.most_memory.load(), 500u);
  EXPECT_LE(flight.most_tasks.load(), 2);
}

TEST(PhotoPoolTest, ATaskNoLongerWantedIsNotBegun) {
  PhotoPool pool(2);
  bool ran = false;
  EXPECT_FALSE(pool.Submit([&] { ran = true; }, 0, [] { return false; }));
  pool.Wait();
  EXPECT_FALSE(ran);
}

TEST(PhotoPoolTest, OneJobRunsOnTheSubmittingThread) {
  PhotoPool pool(1);
  std::thread::id ran_on;
  ASSERT_TRUE(pool.Submit([&] { ran_on = std::this_thread::get_id(); }, 0, [] { return true; }));
  EXPECT_EQ(ran_on, std::this_thread::get_id());
}

TEST(PhotoPoolTest, WaitToStartAnswersTheFirstCandidateThatFits) {
  PhotoPool pool(4, 100);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  ASSERT_TRUE(pool.Submit([released] { released.wait(); }, 60, [] { return true; }));
  const std::vector<std::uint64_t> candidates{80, 50, 30};
  EXPECT_EQ(pool.WaitToStart(candidates), 2u);  // 60 + 30 fits; 60 + 80 and 60 + 50 do not
  release.set_value();
  pool.Wait();
  // With nothing in flight the first begins, however much it needs.
  const std::vector<std::uint64_t> large{900, 10};
  EXPECT_EQ(pool.WaitToStart(large), 0u);
  pool.SetMemoryBudget(0);  // no limit from now on
  EXPECT_EQ(pool.WaitToStart(large), 0u);
}

}  // namespace
}  // namespace shrinkwell
