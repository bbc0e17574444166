#include "console_report.h"

#include <cstdio>

#include "text_format.h"

namespace shrinkwell::cli {

ConsoleReport::ConsoleReport(const std::atomic<bool>& stop, ReportFile* report_file, std::FILE* log)
    : stop_(stop), report_file_(report_file), log_(log) {}

void ConsoleReport::StartProgress(bool lines_on_terminal) {
  bar_ = std::make_unique<ProgressBar>(lines_on_terminal, stop_);
}

void ConsoleReport::AddRow(const LogRow& row) {
  const std::string line = FormatLogLine(row);
  if (bar_) {
    bar_->WriteLine(line, log_);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), log_);
  std::fputc('\n', log_);
}

void ConsoleReport::ShowSaved(double savedKB) {
  if (bar_) bar_->ShowSaved(savedKB);
}

bool ConsoleReport::StopRequested() const { return stop_.load(); }

void ConsoleReport::PhotoEnded(const PhotoOutcome& outcome) {
  if (report_file_ != nullptr) report_file_->WritePhoto(outcome);
  if (const std::string note = notes_.Note(outcome); !note.empty()) WriteNote(note);
  if (bar_) bar_->PhotoEnded();
}

void ConsoleReport::PhotosFound(long found, bool complete) {
  if (bar_) bar_->PhotosFound(found, complete);
}

void ConsoleReport::FolderFailed(const std::string& path, const std::string& reason) {
  WriteNote("shrinkwell-cli: cannot open folder " + EscapeControls(path) + ": " + reason);
  if (report_file_ != nullptr) report_file_->WriteFolder(path, reason);
}

void ConsoleReport::EntryPassedOver(const std::string& path, PassedOver why) {
  if (const std::string note = notes_.PassedOverNote(path, why); !note.empty()) WriteNote(note);
  if (report_file_ != nullptr) report_file_->WritePassedOver(path, why);
}

void ConsoleReport::ShowWatch(const std::string& folder, bool quiet) {
  watched_folder_ = folder;
  watch_quiet_ = quiet;
}

void ConsoleReport::Watching(long folders) {
  WatchIdle();
  if (watch_quiet_) return;
  WriteNote("shrinkwell-cli: watching " + std::to_string(folders) +
            (folders == 1 ? " folder" : " folders") + " of " + EscapeControls(watched_folder_) +
            " for new photos; Ctrl-C or SIGTERM ends the watch");
}

void ConsoleReport::WatchIdle() {
  for (const std::string& line : notes_.TakeHeldBack()) WriteNote(line);
}

void ConsoleReport::WatchRescan(const std::string& why) {
  WriteNote("shrinkwell-cli: " + why + ": walking " + EscapeControls(watched_folder_) +
            " again, so that no photo is missed");
}

void ConsoleReport::Finish(double savedKB) {
  bar_.reset();  // clears the bar
  const std::string summary = FormatSavedText(savedKB);
  std::fwrite(summary.data(), 1, summary.size(), log_);
  std::fputc('\n', log_);
  std::fflush(log_);
  for (const std::string& line : notes_.HeldBack()) WriteNote(line);
}

void ConsoleReport::WriteNote(const std::string& line) {
  if (bar_) {
    bar_->WriteLine(line, stderr);
    return;
  }
  std::fflush(stdout);  // after the log line it is about, where both go to one place
  std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace shrinkwell::cli
