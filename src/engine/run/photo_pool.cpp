#include "run/photo_pool.h"

#include <algorithm>

namespace shrinkwell {

PhotoPool::PhotoPool(int jobs, std::uint64_t memory_budget)
    : jobs_(std::max(1, jobs)), budget_(memory_budget) {
  if (jobs_ == 1) return;
  workers_.reserve(static_cast<std::size_t>(jobs_));
  for (int i = 0; i < jobs_; ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

PhotoPool::~PhotoPool() {
  Wait();
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void PhotoPool::SetMemoryBudget(std::uint64_t bytes) {
  {
    std::lock_guard lock(mutex_);
    budget_ = bytes;
  }
  changed_.notify_all();
}

bool PhotoPool::MayStart(std::uint64_t memory) const {
  if (in_flight_ == 0) return true;
  if (in_flight_ >= jobs_) return false;
  return budget_ == 0 || (memory <= budget_ && memory_in_flight_ <= budget_ - memory);
}

std::size_t PhotoPool::WaitToStart(std::span<const std::uint64_t> memory) {
  if (jobs_ == 1) return 0;
  std::unique_lock lock(mutex_);
  std::size_t chosen = 0;
  changed_.wait(lock, [&] {
    const auto it =
        std::find_if(memory.begin(), memory.end(), [this](std::uint64_t m) { return MayStart(m); });
    chosen = static_cast<std::size_t>(it - memory.begin());
    return it != memory.end();
  });
  return chosen;
}

bool PhotoPool::Submit(std::function<void()> task, std::uint64_t memory,
                       const std::function<bool()>& still_wanted) {
  if (jobs_ == 1) {
    if (!still_wanted()) return false;
    task();
    return true;
  }
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return MayStart(memory); });
  lock.unlock();
  if (!still_wanted()) return false;  // asked without our lock: it may call into a front
  lock.lock();
  ++in_flight_;
  memory_in_flight_ += memory;
  queue_.push_back({std::move(task), memory});
  lock.unlock();
  changed_.notify_all();
  return true;
}

void PhotoPool::Wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return in_flight_ == 0; });
}

void PhotoPool::WorkerLoop() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return closing_ || !queue_.empty(); });
    if (queue_.empty()) return;  // closing
    Task task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    task.run();
    task.run = nullptr;  // what the task captured goes before its memory is given back
    lock.lock();
    --in_flight_;
    memory_in_flight_ -= task.memory;
    changed_.notify_all();
  }
}

}  // namespace shrinkwell
