#include "photo_outcome.h"

#include "text_format.h"

namespace shrinkwell {

double PhotoOutcome::SavingKB() const {
  if (old_kb < 0.0 || new_kb < 0.0) return 0.0;
  return old_kb - new_kb;
}

double PhotoOutcome::TallyKB() const {
  if (status != PhotoStatus::kDone) return 0.0;
  const double saving = SavingKB();
  return saving >= 0.0 ? saving : 0.0;
}

std::string FormatOutcomeLine(const PhotoOutcome& outcome) {
  const std::string path = EscapeControls(outcome.path);
  switch (outcome.status) {
    case PhotoStatus::kReadFailed:
      return "[ERROR] " + path + " Can not Read!";
    case PhotoStatus::kSaveFailed:
      return "[ERROR] " + path + " Can not Save!";
    case PhotoStatus::kPassed:
      return "[PASS] " + path + ", " + std::to_string(outcome.width) + ", " +
             std::to_string(outcome.height);
    case PhotoStatus::kDone:
      return "[DONE] " + path + ", " + std::to_string(outcome.width) + ", " +
             std::to_string(outcome.height) + " => " + std::to_string(outcome.new_width) + ", " +
             std::to_string(outcome.new_height) + ", 节省: " + FormatFixed(outcome.SavingKB(), 3) +
             " KB";
  }
  return {};
}

}  // namespace shrinkwell
