#include "cli_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "console_report.h"
#include "report_file.h"
#include "run/shrink_run.h"

namespace shrinkwell::cli {
namespace {

bool IsFolder(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "shrinkwell-cli: %s\n", message.c_str());
  return kExitUsage;
}

std::uint64_t MemoryBudget(const CliOptions& options) {
  return options.memory_mib >= 0 ? static_cast<std::uint64_t>(options.memory_mib) << 20
                                 : DefaultMemoryBudget();
}

}  // namespace

int RunShrink(const CliOptions& options, const std::atomic<bool>& stop) {
  const ShrinkSettings& settings = options.settings;
  // An empty FOLDER is no folder chosen: the settings check below refuses it in the log.
  if (!settings.m_strFolder.empty() && !IsFolder(settings.m_strFolder)) {
    return UsageError("no such folder: " + options.folder_argument);
  }
  std::unique_ptr<ReportFile> report_file;
  if (!options.report_path.empty()) {
    std::string error;
    report_file = ReportFile::Open(options.report_path, error);
    if (!report_file) return UsageError(error);
  }

  const auto started = std::chrono::steady_clock::now();
  RunSummary summary{settings, options.jobs > 0 ? options.jobs : DefaultJobs(),
                     MemoryBudget(options)};
  ConsoleReport report(stop, report_file.get());
  if (!CheckShrinkSettings(settings, report)) {
    report.Finish(0.0);
    summary.end = RunEnd::kRefused;
    if (report_file) report_file->WriteSummary(summary);
    return kExitUsage;
  }
  if (!options.quiet && ::isatty(STDERR_FILENO)) report.StartProgress(::isatty(STDOUT_FILENO));
  ShrinkRun run(settings, report, summary.jobs);
  if (options.memory_mib >= 0) run.SetMemoryBudget(summary.memory_budget);
  run.WalkFolder(settings.m_strFolder);
  report.Finish(run.SavedKB());

  summary.counts = run.Counts();
  summary.saved_kb = run.SavedKB();
  summary.wall_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  summary.end = stop.load() ? RunEnd::kStopped : RunEnd::kCompleted;
  int status = summary.counts.Errors() > 0 ? kExitErrors : kExitDone;
  if (report_file) {
    report_file->WriteSummary(summary);
    if (!report_file->write_error().empty()) {
      std::fprintf(stderr, "shrinkwell-cli: the report %s is incomplete: %s\n",
                   options.report_path.c_str(), report_file->write_error().c_str());
      status = kExitErrors;
    }
  }
  return stop.load() ? kExitStopped : status;
}

}  // namespace shrinkwell::cli
