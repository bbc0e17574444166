// The objects of the JSON Lines report: one per photo as it ends, and one summary last.
// Sizes are whole bytes; "saving_bytes" is old minus new (negative when the file grew), and
// the summary's "saved_bytes" is the run's total, the sum of the DONE photos' savings that
// are not negative, as the closing "已节省" line shows it.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "photo_outcome.h"
#include "run/shrink_run.h"
#include "shrink_settings.h"

namespace shrinkwell::cli {

enum class RunEnd { kCompleted, kStopped, kRefused };

struct RunSummary {
  const ShrinkSettings& settings;
  int jobs = 0;
  std::uint64_t memory_budget = 0;  // bytes; 0: no limit
  RunCounts counts;
  double saved_kb = 0.0;
  double wall_seconds = 0.0;
  RunEnd end = RunEnd::kCompleted;
};

nlohmann::ordered_json PhotoRecord(const PhotoOutcome& outcome);
// A folder the walk could not open or list whole: {"type": "folder", "path", "outcome":
// "ERROR", "error": "Open", "detail": the reason}.
nlohmann::ordered_json FolderRecord(const std::string& path, const std::string& reason);
// An entry the walk passed over: {"type": "passed_over", "path", "reason": "link",
// "link_into_trash", "trash" or "output_folder", "detail": the note's words}.
nlohmann::ordered_json PassedOverRecord(const std::string& path, PassedOver why);
nlohmann::ordered_json SummaryRecord(const RunSummary& summary);

}  // namespace shrinkwell::cli
