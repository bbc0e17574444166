// Run-log lines to standard output, one per line, in the order the run adds them; and,
// when standard error is a terminal, a progress display there.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>

#include "run_report.h"

namespace shrinkwell::cli {

class ConsoleReport final : public RunReport {
 public:
  // `stop` is the flag a signal handler sets; `progress` turns the display on.
  ConsoleReport(const std::atomic<bool>& stop, bool progress);

  void AddLine(const std::string& line) override;
  void ShowSaved(double savedKB) override;
  bool StopRequested() const override;
  void PhotoEnded(const PhotoOutcome& outcome) override;

  // Clears the progress display and prints the summary line.
  void Finish(double savedKB);

 private:
  void ClearProgress();
  void DrawProgress();

  const std::atomic<bool>& stop_;
  const bool progress_;
  bool progress_shown_ = false;
  long photos_ = 0;
  double saved_kb_ = 0.0;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_drawn_{};
};

}  // namespace shrinkwell::cli
