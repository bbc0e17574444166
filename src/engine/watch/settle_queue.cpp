#include "watch/settle_queue.h"

namespace shrinkwell {

bool SettleQueue::Note(const std::string& path, const FileState& state, Clock::time_point now) {
  auto found = waiting_.find(path);
  if (found == waiting_.end()) {
    if (waiting_.size() >= capacity_) return false;
    found = waiting_.emplace(path, Waiting{}).first;
  }
  found->second.state = state;
  found->second.sign = ++signs_;
  due_.push_back(Due{now + settle_, path, signs_});
  DropStale();
  return true;
}

void SettleQueue::ForgetUnder(const std::string& folder) {
  const std::string prefix = folder + "/";
  std::erase_if(waiting_, [&](const auto& entry) {
    return entry.first == folder || entry.first.starts_with(prefix);
  });
  DropStale();
}

void SettleQueue::Clear() {
  waiting_.clear();
  due_.clear();
}

std::vector<std::string> SettleQueue::TakeSettled(Clock::time_point now, const Look& look) {
  std::vector<std::string> settled;
  while (!due_.empty() && due_.front().at <= now) {
    Due due = std::move(due_.front());
    due_.pop_front();
    const auto found = waiting_.find(due.path);
    if (found == waiting_.end() || found->second.sign != due.sign) continue;  // stale
    const std::optional<FileState> state = look(due.path);
    if (!state) {
      waiting_.erase(found);
    } else if (*state != found->second.state) {
      Note(due.path, *state, now);
    } else {
      waiting_.erase(found);
      settled.push_back(std::move(due.path));
    }
  }
  DropStale();
  return settled;
}

std::optional<SettleQueue::Clock::time_point> SettleQueue::NextDue() const {
  if (due_.empty()) return std::nullopt;
  return due_.front().at;
}

// Keeps the front record a live one, so that NextDue never wakes a watch for nothing.
void SettleQueue::DropStale() {
  while (!due_.empty()) {
    const auto found = waiting_.find(due_.front().path);
    if (found != waiting_.end() && found->second.sign == due_.front().sign) return;
    due_.pop_front();
  }
}

}  // namespace shrinkwell
