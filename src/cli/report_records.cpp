#include "report_records.h"

#include <cmath>

#include "json_text.h"
#include "run_notes.h"
#include "undo_record_json.h"

namespace shrinkwell::cli {
namespace {

// Sizes travel as kilobytes (bytes / 1024.0), which a double holds exactly.
long long Bytes(double kb) { return std::llround(kb * 1024.0); }

const char* OutcomeName(PhotoStatus status) {
  switch (status) {
    case PhotoStatus::kDone:
      return "DONE";
    case PhotoStatus::kPassed:
      return "PASS";
    case PhotoStatus::kReadFailed:
    case PhotoStatus::kSaveFailed:
      return "ERROR";
  }
  return "ERROR";
}

const char* PassReasonName(PassReason reason) {
  switch (reason) {
    case PassReason::kUnderThreshold:
      return "under_threshold";
    case PassReason::kOurOutput:
      return "our_output";
    case PassReason::kUpToDate:
      return "up_to_date";
    case PassReason::kNotSmaller:
      return "not_smaller";
    case PassReason::kCannotCarry:
      return "cannot_carry";
    case PassReason::kOverSizeLimit:
      return "over_size_limit";
    case PassReason::kUnderTarget:
      return "under_target";
    case PassReason::kHeldElsewhere:
      return "held_elsewhere";
    case PassReason::kCopied:
      return "copied";
    case PassReason::kNotReversible:
      return "not_reversible";
    case PassReason::kNone:
      break;
  }
  return nullptr;
}

const char* FormatName(OutputFormat format) {
  switch (format) {
    case OutputFormat::kWebp:
      return "webp";
    case OutputFormat::kAvif:
      return "avif";
    case OutputFormat::kJxl:
      return "jxl";
    case OutputFormat::kJpeg:
      break;
  }
  return "jpeg";
}

const char* EndName(RunEnd end) {
  switch (end) {
    case RunEnd::kStopped:
      return "stopped";
    case RunEnd::kRefused:
      return "refused";
    case RunEnd::kCompleted:
      break;
  }
  return "completed";
}

void PutSides(nlohmann::ordered_json& record, const PhotoOutcome& outcome) {
  if (outcome.width > 0 && outcome.height > 0) {
    record["width"] = outcome.width;
    record["height"] = outcome.height;
  }
  if (outcome.new_width > 0 && outcome.new_height > 0) {
    record["new_width"] = outcome.new_width;
    record["new_height"] = outcome.new_height;
  }
}

void PutSizes(nlohmann::ordered_json& record, const PhotoOutcome& outcome) {
  if (outcome.old_kb >= 0.0) record["old_bytes"] = Bytes(outcome.old_kb);
  if (outcome.new_kb >= 0.0) record["new_bytes"] = Bytes(outcome.new_kb);
  if (outcome.old_kb >= 0.0 && outcome.new_kb >= 0.0) {
    record["saving_bytes"] = Bytes(outcome.old_kb) - Bytes(outcome.new_kb);
  }
}

nlohmann::ordered_json SettingsRecord(const RunSummary& summary) {
  const ShrinkSettings& s = summary.settings;
  nlohmann::ordered_json settings = nlohmann::ordered_json::object();
  PutFileText(settings, "folder", s.m_strFolder);
  PutFileText(settings, "extensions", s.m_strExtensions);
  // The scale is held as a float; six decimals give back what was typed.
  settings["scale"] = std::round(static_cast<double>(s.m_fScale) * 1e6) / 1e6;
  settings["threshold"] = s.m_nSideThreshold;
  settings["overwrite"] = s.m_bOverwrite != 0;
  settings["recursive"] = s.m_bRecursive != 0;
  settings["quality"] =
      s.m_nQuality > 0 ? nlohmann::ordered_json(s.m_nQuality) : nlohmann::ordered_json();
  settings["format"] = FormatName(s.m_eFormat);
  settings["effort"] = s.m_eEffort == EncodeEffort::kMax ? "max" : "default";
  if (s.m_strOutputFolder.empty()) {
    settings["output"] = nullptr;
  } else {
    PutFileText(settings, "output", s.m_strOutputFolder);
  }
  settings["keep_metadata"] = s.m_bKeepMetadata;
  settings["strip_gps"] = s.m_bStripGps;
  settings["trash"] = s.m_bTrash;
  settings["reshrink"] = s.m_bReshrink;
  settings["skip_larger"] = s.m_bSkipLarger;
  // Named only when chosen, so that the summaries of runs without them stay as they were.
  if (s.m_bDropMotion) settings["drop_motion"] = true;
  if (s.m_bDropHdr) settings["drop_hdr"] = true;
  if (s.m_bDropTrailing) settings["drop_trailing"] = true;
  if (s.m_nMaxBytes > 0) settings["max_bytes"] = s.m_nMaxBytes;
  if (s.m_bMaxSizeShrink) settings["max_size_shrink"] = true;
  if (s.m_nTargetScore > 0) settings["target"] = s.m_nTargetScore;
  if (!s.m_bProgressive) settings["progressive"] = false;
  if (s.m_eChroma != ChromaChoice::k420)
    settings["chroma"] = s.m_eChroma == ChromaChoice::k444 ? "444" : "keep";
  if (s.m_bFollowLinks) settings["follow_links"] = true;
  if (s.m_nLongSide > 0) settings["long_side"] = s.m_nLongSide;
  if (s.m_nFitWidth > 0 || s.m_nFitHeight > 0) {
    settings["fit"] = std::to_string(s.m_nFitWidth) + "x" + std::to_string(s.m_nFitHeight);
  }
  settings["dry_run"] = s.m_bDryRun;
  settings["shard"] = std::to_string(s.m_nShardIndex) + "/" + std::to_string(s.m_nShardCount);
  settings["jobs"] = summary.jobs;
  settings["memory_mib"] = summary.memory_budget >> 20;
  return settings;
}

}  // namespace

nlohmann::ordered_json PhotoRecord(const PhotoOutcome& outcome) {
  nlohmann::ordered_json record = {{"type", "photo"}};
  PutFileText(record, "path", outcome.path);
  record["outcome"] = OutcomeName(outcome.status);
  if (outcome.status == PhotoStatus::kReadFailed) record["error"] = "Read";
  if (outcome.status == PhotoStatus::kSaveFailed) record["error"] = "Save";
  if (!outcome.detail.empty() && record.contains("error")) record["detail"] = outcome.detail;
  if (const char* reason = PassReasonName(outcome.pass_reason);
      reason != nullptr && outcome.status == PhotoStatus::kPassed) {
    record["pass_reason"] = reason;
    // Only these reasons have words of their own: what the output cannot carry, and the
    // smallest result a size limit left.
    const bool worded = outcome.pass_reason == PassReason::kCannotCarry ||
                        outcome.pass_reason == PassReason::kOverSizeLimit ||
                        outcome.pass_reason == PassReason::kNotReversible ||
                        outcome.pass_reason == PassReason::kUnderTarget;
    if (worded && !outcome.detail.empty()) record["detail"] = outcome.detail;
  }
  PutSides(record, outcome);
  PutSizes(record, outcome);
  // What a size limit or a target chose, only where it chose something: the quality, the
  // score the written file reaches and the files made to find it.
  if (outcome.quality > 0) record["quality"] = outcome.quality;
  if (outcome.score > kNoScore) record["score"] = std::round(outcome.score * 100.0) / 100.0;
  if (outcome.encodes > 0) record["encodes"] = outcome.encodes;
  if (outcome.stepped_scale > 0.0) record["scale"] = std::round(outcome.stepped_scale * 1e6) / 1e6;
  if (!outcome.output_path.empty()) PutFileText(record, "output_path", outcome.output_path);
  if (!outcome.note.empty()) record["note"] = outcome.note;
  record["ms"] = std::round(outcome.milliseconds * 1000.0) / 1000.0;
  if (outcome.written) record["undo"] = UndoRecordJson(*outcome.written);
  return record;
}

nlohmann::ordered_json FolderRecord(const std::string& path, const std::string& reason) {
  nlohmann::ordered_json record = {{"type", "folder"}};
  PutFileText(record, "path", path);
  record["outcome"] = "ERROR";
  record["error"] = "Open";
  record["detail"] = reason;
  return record;
}

nlohmann::ordered_json PassedOverRecord(const std::string& path, PassedOver why) {
  nlohmann::ordered_json record = {{"type", "passed_over"}};
  PutFileText(record, "path", path);
  switch (why) {
    case PassedOver::kLink:
      record["reason"] = "link";
      break;
    case PassedOver::kLinkIntoTrash:
      record["reason"] = "link_into_trash";
      break;
    case PassedOver::kTrash:
      record["reason"] = "trash";
      break;
    case PassedOver::kOutputFolder:
      record["reason"] = "output_folder";
      break;
  }
  record["detail"] = PassedOverWords(why);
  return record;
}

nlohmann::ordered_json SummaryRecord(const RunSummary& summary) {
  const RunCounts& counts = summary.counts;
  nlohmann::ordered_json errors = {{"Read", counts.read_failed}, {"Save", counts.save_failed}};
  // Only a run that met an unreadable folder says so, so that other runs' summaries stay as
  // they were.
  if (counts.unreadable_folders > 0) errors["Folder"] = counts.unreadable_folders;
  return {{"type", "summary"},
          {"status", EndName(summary.end)},
          {"settings", SettingsRecord(summary)},
          {"counts", {{"DONE", counts.done}, {"PASS", counts.passed}, {"ERROR", counts.Errors()}}},
          {"errors", errors},
          {"saved_bytes", Bytes(summary.saved_kb)},
          {"saved_mb", summary.saved_kb / 1024.0},
          {"wall_ms", std::round(summary.wall_seconds * 1e6) / 1e3}};
}

}  // namespace shrinkwell::cli
