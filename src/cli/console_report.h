// The tool's RunReport: run-log rows to standard output as their lines (FormatLogLine), one
// per line, in the order the run adds them; a note on standard error for each photo that failed and each folder that
// could not be opened; the progress bar on a terminal; and each photo to the --report file.
#pragma once

#include <atomic>
#include <cstdio>
#include <memory>

#include "progress_bar.h"
#include "report_file.h"
#include "run_notes.h"
#include "run_report.h"

namespace shrinkwell::cli {

class ConsoleReport final : public RunReport {
 public:
  // `stop` is the flag a signal handler sets; `report_file` may be null and must outlive
  // this report. The log goes to `log`: standard output, or standard error when the report
  // takes standard output.
  ConsoleReport(const std::atomic<bool>& stop, ReportFile* report_file, std::FILE* log = stdout);

  // Shows the progress bar on standard error from now on; `lines_on_terminal` says that
  // standard output is a terminal too.
  void StartProgress(bool lines_on_terminal);

  void AddRow(const LogRow& row) override;
  void ShowSaved(double savedKB) override;
  bool StopRequested() const override;
  void PhotoEnded(const PhotoOutcome& outcome) override;
  void PhotosFound(long found, bool complete) override;
  // One line on standard error, and a line in the --report file.
  void FolderFailed(const std::string& path, const std::string& reason) override;
  // A note on standard error (held back beyond kNotesPerReason of one reason), and a line
  // in the --report file.
  void EntryPassedOver(const std::string& path, PassedOver why) override;

  // For a watch of `folder`: the held-back notes at every rest, a line on standard error
  // when the watch is set (unless `quiet`) and whenever it walks the folder again.
  void ShowWatch(const std::string& folder, bool quiet);
  void Watching(long folders) override;
  void WatchIdle() override;
  void WatchRescan(const std::string& why) override;

  // Clears the progress bar, prints the summary line and, on standard error, the notes
  // that were held back.
  void Finish(double savedKB);

 private:
  // One line on standard error, above the bar.
  void WriteNote(const std::string& line);

  const std::atomic<bool>& stop_;
  ReportFile* const report_file_;
  std::FILE* const log_;
  FailureNotes notes_;  // the engine serialises its calls, so no lock
  std::unique_ptr<ProgressBar> bar_;
  std::string watched_folder_;
  bool watch_quiet_ = false;
};

}  // namespace shrinkwell::cli
