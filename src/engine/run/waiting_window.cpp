#include "run/waiting_window.h"

#include <algorithm>
#include <utility>

namespace shrinkwell {

void WaitingWindow::Add(PhotoLocation photo, std::uint64_t memory) {
  waiting_.push_back({std::move(photo), memory});
  if (waiting_.size() > size_) BeginBest();
}

void WaitingWindow::Drain(const std::function<bool()>& stopped) {
  while (!waiting_.empty() && !stopped()) BeginBest();
  waiting_.clear();
}

std::vector<PhotoLocation> WaitingWindow::TakeWaiting() {
  std::vector<PhotoLocation> photos;
  for (Waiting& waiting : waiting_) photos.push_back(std::move(waiting.location));
  waiting_.clear();
  return photos;
}

void WaitingWindow::BeginBest() {
  std::sort(waiting_.begin(), waiting_.end(),
            [](const Waiting& a, const Waiting& b) { return a.memory > b.memory; });
  std::vector<std::uint64_t> memory(waiting_.size());
  std::transform(waiting_.begin(), waiting_.end(), memory.begin(),
                 [](const Waiting& w) { return w.memory; });
  const std::size_t chosen = pool_.WaitToStart(memory);
  Waiting next = std::move(waiting_[chosen]);
  waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(chosen));
  begin_(std::move(next.location), next.memory);
}

}  // namespace shrinkwell
