#include "cli_run.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "console_report.h"
#include "folder_checks.h"
#include "report_file.h"
#include "run/shrink_run.h"
#include "run_notes.h"
#include "text_format.h"
#include "watch/folder_watch.h"

namespace shrinkwell::cli {
namespace {

// The message names a folder or file as given; its control bytes are escaped, so that the
// error stays one line.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "shrinkwell-cli: %s\n", EscapeControls(message).c_str());
  return kExitUsage;
}

std::uint64_t MemoryBudget(const CliOptions& options) {
  return options.memory_mib >= 0 ? static_cast<std::uint64_t>(options.memory_mib) << 20
                                 : DefaultMemoryBudget();
}

// What needs no photo to be found wrong: FOLDER, the output folder and the report file.
// Answers the usage error, or "".
std::string WhyRefusedBeforeTheWalk(const CliOptions& options, int stop_fd,
                                    std::unique_ptr<ReportFile>& report_file) {
  const ShrinkSettings& settings = options.settings;
  // An empty FOLDER is no folder chosen: the settings check refuses it in the log.
  if (!settings.m_strFolder.empty()) {
    if (std::string why = WhyFolderRefused(settings.m_strFolder, options.folder_argument);
        !why.empty()) {
      return why;
    }
  }
  if (!settings.m_strOutputFolder.empty()) {
    if (std::string why = WhyOutputRefused(settings.m_strOutputFolder, !settings.m_bDryRun);
        !why.empty()) {
      return why;
    }
  }
  std::string error;
  if (!options.report_path.empty()) {
    report_file =
        ReportFile::Open(options.report_path, error, options.watch, settings.m_strFolder, stop_fd);
  }
  return error;
}

void PrintNotes(const std::vector<std::string>& lines) {
  std::fflush(stdout);  // after the log, where both go to one place
  for (const std::string& line : lines) std::fprintf(stderr, "%s\n", line.c_str());
}

// The report file's summary, and what the end of a run says on standard error; answers
// the exit status; for a watch, 1 when it could not go on (`watch_error`).
int EndRun(const CliOptions& options, const RunSummary& summary, ReportFile* report_file,
           const std::string& watch_error = {}) {
  const RunCounts& counts = summary.counts;
  const bool stopped = summary.end == RunEnd::kStopped;
  if (!watch_error.empty()) {
    std::fprintf(stderr, "shrinkwell-cli: %s; the watch ends\n",
                 EscapeControls(watch_error).c_str());
  }
  if (counts.Photos() == 0 && !stopped && !options.watch) {
    PrintNotes({NothingFoundHint(options.settings, HasSubfolder(options.settings.m_strFolder))});
  }
  if (!options.quiet) {
    PrintNotes(EndSummary(options.settings, counts, summary.wall_seconds, stopped));
  }
  int status = counts.Failed() ? kExitErrors : kExitDone;
  bool report_whole = true;
  if (report_file) {
    report_file->WriteSummary(summary);
    if (!report_file->write_error().empty()) {
      std::fprintf(stderr, "shrinkwell-cli: the report %s is incomplete: %s\n",
                   EscapeControls(options.report_path).c_str(), report_file->write_error().c_str());
      status = kExitErrors;
      report_whole = false;
    }
  }
  // The photos that failed had their lines and notes as they ended; a watch that was asked
  // to end and could write its report has done what it was started for.
  if (options.watch) return watch_error.empty() && report_whole ? kExitDone : kExitErrors;
  return stopped ? kExitStopped : status;
}

// The run, or with --watch the run and then the watch; answers why a watch could not go on.
std::string RunOrWatch(const CliOptions& options, ShrinkRun& run, ConsoleReport& report,
                       int stop_fd) {
  const ShrinkSettings& settings = options.settings;
  if (!options.watch) {
    run.WalkFolder(settings.m_strFolder);
    return {};
  }
  report.ShowWatch(settings.m_strFolder, options.quiet);
  WatchOptions watch;
  watch.settle = std::chrono::milliseconds(std::llround(options.settle_seconds * 1000.0));
  watch.stop_fd = stop_fd;
  return WatchFolder(run, settings, watch);
}

}  // namespace

int RunShrink(const CliOptions& options, const std::atomic<bool>& stop, int stop_fd) {
  const ShrinkSettings& settings = options.settings;
  std::unique_ptr<ReportFile> report_file;
  if (const std::string why = WhyRefusedBeforeTheWalk(options, stop_fd, report_file);
      !why.empty()) {
    if (!stop.load()) return UsageError(why);
    std::fprintf(stderr, "shrinkwell-cli: %s\n", EscapeControls(why).c_str());
    return kExitStopped;  // stopped before the run began (a report that waited for a reader)
  }

  const auto started = std::chrono::steady_clock::now();
  RunSummary summary{settings, options.jobs > 0 ? options.jobs : DefaultJobs(),
                     MemoryBudget(options)};
  // With the report on standard output, the log makes way for it on standard error.
  const bool report_on_stdout = options.report_path == "-";
  ConsoleReport report(stop, report_file.get(), report_on_stdout ? stderr : stdout);
  if (!CheckShrinkSettings(settings, report)) {
    report.Finish(0.0);
    PrintNotes({RefusalNote(settings)});
    summary.end = RunEnd::kRefused;
    if (report_file) report_file->WriteSummary(summary);
    return kExitUsage;
  }
  // Said before the walk, also with -q: once the photos are replaced it is too late.
  if (const std::string note = MetadataDroppedNote(settings); !note.empty()) PrintNotes({note});
  // A watch never ends by itself: a bar would have no end to show.
  if (!options.quiet && !options.watch && ::isatty(STDERR_FILENO)) {
    report.StartProgress(report_on_stdout || ::isatty(STDOUT_FILENO));
  }
  ShrinkRun run(settings, report, summary.jobs);
  if (options.memory_mib >= 0) run.SetMemoryBudget(summary.memory_budget);
  const std::string watch_error = RunOrWatch(options, run, report, stop_fd);
  report.Finish(run.SavedKB());

  summary.counts = run.Counts();
  summary.saved_kb = run.SavedKB();
  summary.wall_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // A watch never completes: it is stopped, or cannot go on.
  summary.end = stop.load() || options.watch ? RunEnd::kStopped : RunEnd::kCompleted;
  return EndRun(options, summary, report_file.get(), watch_error);
}

}  // namespace shrinkwell::cli
