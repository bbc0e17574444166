#include "run/run_tally.h"

#include <cstring>

namespace shrinkwell {

bool RunTally::StopRequested() const {
  std::lock_guard lock(mutex_);
  return report_.StopRequested();
}

void RunTally::AddRow(const LogRow& row) {
  std::lock_guard lock(mutex_);
  report_.AddRow(row);
  report_.Repaint();
}

void RunTally::Repaint() {
  std::lock_guard lock(mutex_);
  report_.Repaint();
}

void RunTally::WithReport(const std::function<void(RunReport&)>& speak) {
  std::lock_guard lock(mutex_);
  speak(report_);
}

void RunTally::PhotosFound(long found, bool complete) {
  std::lock_guard lock(mutex_);
  report_.PhotosFound(found, complete);
}

void RunTally::FolderFailed(const std::string& path, int error) {
  std::lock_guard lock(mutex_);
  const std::string reason = std::strerror(error);
  ++counts_.unreadable_folders;
  report_.FolderFailed(path, reason);
}

void RunTally::Count(const PhotoOutcome& outcome) {
  switch (outcome.status) {
    case PhotoStatus::kReadFailed:
      ++counts_.read_failed;
      break;
    case PhotoStatus::kPassed:
      ++counts_.passed;
      break;
    case PhotoStatus::kSaveFailed:
      ++counts_.save_failed;
      break;
    case PhotoStatus::kDone:
      ++counts_.done;
      saved_kb_ += outcome.TallyKB();
      break;
  }
}

void RunTally::Record(const PhotoOutcome& outcome) {
  if (outcome.abandoned) return;  // as if never begun (photo_outcome.h)
  const LogRow row = LogRow::Photo(outcome);
  std::lock_guard lock(mutex_);
  report_.AddRow(row);
  Count(outcome);
  if (outcome.status == PhotoStatus::kDone) report_.ShowSaved(saved_kb_);
  if (outcome.status == PhotoStatus::kDone || outcome.status == PhotoStatus::kSaveFailed) {
    report_.Repaint();
  }
  report_.PhotoEnded(outcome);
}

void RunTally::RecordThrown(const std::string& path, PhotoStatus status, const char* why) noexcept {
  try {
    PhotoOutcome outcome;
    outcome.status = status;
    outcome.path = path;
    outcome.detail = why;
    Record(outcome);
  } catch (...) {
    // Not even a line could be made: the photo still counts, so the run's end says it failed.
    std::lock_guard lock(mutex_);
    (status == PhotoStatus::kSaveFailed ? counts_.save_failed : counts_.read_failed) += 1;
  }
}

double RunTally::SavedKB() const {
  std::lock_guard lock(mutex_);
  return saved_kb_;
}

RunCounts RunTally::Counts() const {
  std::lock_guard lock(mutex_);
  return counts_;
}

}  // namespace shrinkwell
