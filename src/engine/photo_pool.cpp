#include "photo_pool.h"

#include <algorithm>

namespace shrinkwell {

PhotoPool::PhotoPool(int jobs) : jobs_(std::max(1, jobs)) {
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

bool PhotoPool::Submit(std::function<void()> task, const std::function<bool()>& still_wanted) {
  if (jobs_ == 1) {
    if (!still_wanted()) return false;
    task();
    return true;
  }
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return in_flight_ < jobs_; });
  lock.unlock();
  if (!still_wanted()) return false;  // asked without our lock: it may call into a front
  lock.lock();
  ++in_flight_;
  queue_.push_back(std::move(task));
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
    std::function<void()> task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    task();
    lock.lock();
    --in_flight_;
    changed_.notify_all();
  }
}

}  // namespace shrinkwell
