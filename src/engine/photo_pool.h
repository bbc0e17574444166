// Runs photo tasks on a fixed number of worker threads, never more than `jobs` tasks begun
// and not yet ended, so memory stays bounded by that many photos in flight.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace shrinkwell {

class PhotoPool {
 public:
  // With one job every task runs on the submitting thread.
  explicit PhotoPool(int jobs);
  ~PhotoPool();  // waits for the tasks in flight
  PhotoPool(const PhotoPool&) = delete;
  PhotoPool& operator=(const PhotoPool&) = delete;

  // Waits for a free slot; then starts `task` only when `still_wanted` answers true
  // (asked after the wait), and answers whether it did. Tasks must not throw.
  bool Submit(std::function<void()> task, const std::function<bool()>& still_wanted);

  // Returns when no task is in flight.
  void Wait();

 private:
  void WorkerLoop();

  const int jobs_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> queue_;
  int in_flight_ = 0;
  bool closing_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace shrinkwell
