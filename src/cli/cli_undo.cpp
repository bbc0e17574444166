#include "cli_undo.h"

#include <cstdio>
#include <string>

#include "cli_run.h"
#include "run/shrink_run.h"
#include "text_format.h"
#include "undo/run_undo.h"
#include "undo_report.h"

namespace shrinkwell::cli {
namespace {

// "[RESTORED] <photo>", "[REMOVED] <output>", "[LEFT] <path>: why", "[ERROR] <path>: why".
class UndoLines final : public UndoListener {
 public:
  void PhotoUndone(const UndoStep& step) override {
    const char* tag = "[LEFT]";
    if (step.action == UndoAction::kRestored) tag = "[RESTORED]";
    if (step.action == UndoAction::kRemoved) tag = "[REMOVED]";
    if (step.action == UndoAction::kFailed) tag = "[ERROR]";
    const std::string why = step.why.empty() ? "" : ": " + step.why;
    std::printf("%s %s%s\n", tag, EscapeControls(step.path).c_str(), why.c_str());
  }
};

std::string CountsLine(const UndoCounts& counts, bool dry_run) {
  std::string line = dry_run ? "dry run, nothing changed: " : "undo: ";
  line += std::to_string(counts.restored) + (dry_run ? " to restore, " : " restored, ") +
          std::to_string(counts.removed) + (dry_run ? " to remove, " : " removed, ") +
          std::to_string(counts.left + counts.already) + " left";
  if (counts.already > 0) line += " (" + std::to_string(counts.already) + " undone before)";
  line += ", " + std::to_string(counts.failed) + " failed";
  if (counts.stopped) line += "; stopped before the end";
  return line;
}

}  // namespace

int RunUndo(const CliOptions& options, const std::atomic<bool>& stop) {
  UndoReport report;
  std::string error;
  if (!ReadUndoReport(options.undo_report, options.undo_span, report, error)) {
    std::fprintf(stderr, "shrinkwell-cli: %s\n", EscapeControls(error).c_str());
    return kExitUsage;
  }
  if (report.unreadable_lines > 0) {
    std::fprintf(stderr, "shrinkwell-cli: %d lines of the report are not JSON objects and were passed over\n",
                 report.unreadable_lines);
  }
  UndoLines lines;
  const UndoCounts counts =
      UndoWrittenFiles(report.entries, options.settings.m_bDryRun, lines, &stop,
                       options.jobs > 0 ? options.jobs : DefaultJobs());
  std::printf("%s\n", CountsLine(counts, options.settings.m_bDryRun).c_str());
  if (report.photos_outside > 0 && !options.quiet) {
    std::fprintf(stderr, "shrinkwell-cli: %d photos of the report lie outside the span and were not touched\n",
                 report.photos_outside);
  }
  if (counts.stopped) return kExitStopped;
  return counts.failed > 0 ? kExitErrors : kExitDone;
}

}  // namespace shrinkwell::cli
