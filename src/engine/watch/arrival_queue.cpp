#include "watch/arrival_queue.h"

namespace shrinkwell {

bool ArrivalQueue::Push(std::string path) {
  {
    std::lock_guard lock(mutex_);
    if (rescan_) return true;  // the rescan, still to begin, will meet it
    if (photos_.size() >= capacity_) return false;
    photos_.push_back(std::move(path));
  }
  changed_.notify_one();
  return true;
}

void ArrivalQueue::Rescan() {
  {
    std::lock_guard lock(mutex_);
    photos_.clear();
    rescan_ = true;
  }
  changed_.notify_one();
}

void ArrivalQueue::End(const std::string& error) {
  {
    std::lock_guard lock(mutex_);
    if (ended_) return;
    ended_ = true;
    error_ = error;
  }
  changed_.notify_one();
}

ArrivalQueue::Next ArrivalQueue::Take() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return ended_ || rescan_ || !photos_.empty() || !rested_; });
  if (ended_) return Next{Next::Kind::kEnd, {}};
  if (rescan_) {
    rescan_ = false;
    rested_ = false;
    return Next{Next::Kind::kRescan, {}};
  }
  if (photos_.empty()) {
    rested_ = true;
    return Next{Next::Kind::kIdle, {}};
  }
  Next next{Next::Kind::kPhoto, std::move(photos_.front())};
  photos_.pop_front();
  rested_ = false;
  return next;
}

bool ArrivalQueue::Ended() const {
  std::lock_guard lock(mutex_);
  return ended_;
}

std::string ArrivalQueue::EndError() const {
  std::lock_guard lock(mutex_);
  return error_;
}

}  // namespace shrinkwell
