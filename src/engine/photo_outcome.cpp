#include "photo_outcome.h"

#include <string_view>
#include <utility>

#include "text_format.h"

namespace shrinkwell {

PhotoOutcome Finished(PhotoOutcome outcome, PhotoStatus status, std::string detail) {
  outcome.status = status;
  outcome.detail = std::move(detail);
  return outcome;
}

double PhotoOutcome::SavingKB() const {
  if (old_kb < 0.0 || new_kb < 0.0) return 0.0;
  return old_kb - new_kb;
}

double PhotoOutcome::TallyKB() const {
  if (status != PhotoStatus::kDone) return 0.0;
  const double saving = SavingKB();
  return saving >= 0.0 ? saving : 0.0;
}

EarlierWork EarlierWorkOf(const PhotoOutcome& outcome) {
  if (outcome.status != PhotoStatus::kPassed) return EarlierWork::kNone;
  if (outcome.pass_reason == PassReason::kUpToDate) return EarlierWork::kUpToDate;
  if (outcome.pass_reason != PassReason::kOurOutput) return EarlierWork::kNone;
  // Named as an output beside its photo is named (photo/output_target.h): ".small." and an
  // extension without a dot of its own.
  const std::string_view name = std::string_view(outcome.path).substr(outcome.path.rfind('/') + 1);
  const std::size_t small = name.rfind(".small.");
  const bool beside_name = small != std::string_view::npos && small > 0 &&
                           name.find('.', small + 7) == std::string_view::npos &&
                           name.size() > small + 7;
  return beside_name ? EarlierWork::kEarlierOutput : EarlierWork::kShrunkBefore;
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
