// Runs photo tasks on a fixed number of worker threads, never more than `jobs` tasks begun
// and not yet ended, and never more estimated memory in flight than the budget allows: a
// task that would go over it waits for others to end, and runs alone when nothing else
// is in flight, however much it needs.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace shrinkwell {

class PhotoPool {
 public:
  // With one job every task runs on the submitting thread. A budget of 0 sets no limit.
  explicit PhotoPool(int jobs, std::uint64_t memory_budget = 0);
  ~PhotoPool();  // waits for the tasks in flight
  PhotoPool(const PhotoPool&) = delete;
  PhotoPool& operator=(const PhotoPool&) = delete;

  // Changes the budget for tasks submitted from now on (0: no limit).
  void SetMemoryBudget(std::uint64_t bytes);

  // Waits until one of the candidates (the memory each would hold, in order of preference)
  // may begin, and answers the index of the first that may. `memory` must not be empty.
  std::size_t WaitToStart(std::span<const std::uint64_t> memory);

  // Waits until `task`, holding `memory`, may begin; then starts it only when `still_wanted`
  // answers true (asked after the wait), and answers whether it did. Tasks must not throw.
  bool Submit(std::function<void()> task, std::uint64_t memory,
              const std::function<bool()>& still_wanted);

  // Returns when no task is in flight.
  void Wait();

 private:
  struct Task {
    std::function<void()> run;
    std::uint64_t memory;
  };
  bool MayStart(std::uint64_t memory) const;  // under mutex_
  void WorkerLoop();

  const int jobs_;
  std::uint64_t budget_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Task> queue_;
  int in_flight_ = 0;
  std::uint64_t memory_in_flight_ = 0;
  bool closing_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace shrinkwell
