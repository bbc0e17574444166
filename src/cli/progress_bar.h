// The progress bar on standard error (a terminal): redrawn a few times a second by a thread
// of its own, kept below the log lines when they go to the same terminal, and cleared at
// the end.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "progress_line.h"

namespace shrinkwell::cli {

class ProgressBar {
 public:
  // `lines_on_terminal`: standard output is a terminal too, so that a log line must take
  // the bar's place and the bar be drawn again below it.
  explicit ProgressBar(bool lines_on_terminal);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void PhotoEnded();
  void ShowSaved(double saved_kb);
  void PhotosFound(long found, bool complete);

  // Writes `line` and a newline to standard output.
  void WriteLine(const std::string& line);

  // Clears the bar for good.
  void Stop();

 private:
  void RedrawUntilStopped(std::stop_token stop);
  void DrawLocked();
  void ClearLocked();

  const bool lines_on_terminal_;
  const std::chrono::steady_clock::time_point started_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  ProgressState state_;
  bool shown_ = false;
  bool stopped_ = false;
  std::jthread redraw_;  // last: it starts once everything it reads is there
};

}  // namespace shrinkwell::cli
