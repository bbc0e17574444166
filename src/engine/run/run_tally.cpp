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

void RunTally::Count(const PhotoOutcome& outcome, int sign) {
  switch (outcome.status) {
    case PhotoStatus::kReadFailed:
      counts_.read_failed += sign;
      break;
    case PhotoStatus::kPassed:
      counts_.passed += sign;
      switch (EarlierWorkOf(outcome)) {
        case EarlierWork::kUpToDate:
          counts_.up_to_date += sign;
          break;
        case EarlierWork::kShrunkBefore:
          counts_.shrunk_before += sign;
          break;
        case EarlierWork::kEarlierOutput:
          counts_.earlier_outputs += sign;
          break;
        case EarlierWork::kNone:
          break;
      }
      break;
    case PhotoStatus::kSaveFailed:
      counts_.save_failed += sign;
      break;
    case PhotoStatus::kDone:
      counts_.done += sign;
      saved_kb_ += sign * outcome.TallyKB();
      break;
  }
}

void RunTally::CountEachPhotoOnce() {
  std::lock_guard lock(mutex_);
  once_ = true;
}

void RunTally::Count(const PhotoOutcome& outcome) {
  if (once_) {
    // What the counts hold of an earlier outcome of the same photo gives way to this one.
    PhotoOutcome counted;
    counted.status = outcome.status;
    counted.pass_reason = outcome.pass_reason;
    counted.path = outcome.path;
    counted.old_kb = outcome.old_kb;
    counted.new_kb = outcome.new_kb;
    const auto [earlier, first] = last_outcomes_.try_emplace(outcome.path, counted);
    if (!first) {
      Count(earlier->second, -1);
      earlier->second = std::move(counted);
    }
  }
  Count(outcome, 1);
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
