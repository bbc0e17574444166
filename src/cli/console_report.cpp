#include "console_report.h"

#include <cstdio>

#include "text_format.h"

namespace shrinkwell::cli {

ConsoleReport::ConsoleReport(const std::atomic<bool>& stop, ReportFile* report_file)
    : stop_(stop), report_file_(report_file) {}

void ConsoleReport::StartProgress(bool lines_on_terminal) {
  bar_ = std::make_unique<ProgressBar>(lines_on_terminal);
}

void ConsoleReport::AddLine(const std::string& line) {
  if (bar_) {
    bar_->WriteLine(line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

void ConsoleReport::ShowSaved(double savedKB) {
  if (bar_) bar_->ShowSaved(savedKB);
}

bool ConsoleReport::StopRequested() const { return stop_.load(); }

void ConsoleReport::PhotoEnded(const PhotoOutcome& outcome) {
  if (report_file_ != nullptr) report_file_->WritePhoto(outcome);
  if (bar_) bar_->PhotoEnded();
}

void ConsoleReport::PhotosFound(long found, bool complete) {
  if (bar_) bar_->PhotosFound(found, complete);
}

void ConsoleReport::Finish(double savedKB) {
  bar_.reset();  // clears the bar
  const std::string summary = FormatSavedText(savedKB);
  std::fwrite(summary.data(), 1, summary.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace shrinkwell::cli
