// The progress bar on standard error (a terminal): redrawn a few times a second by a thread
// of its own, kept below the log lines when they go to the same terminal, and cleared at
// the end. From the first Ctrl-C on it says that the run is stopping; a second one clears
// it before the process ends.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "progress_line.h"

namespace shrinkwell::cli {

void ShowStoppingNow();
[[noreturn]] void ClearBarAndEndBy(int signal_number);

class ProgressBar {
 public:
  // `lines_on_terminal`: standard output is a terminal too, so that a log line must take
  // the bar's place and the bar be drawn again below it. `stop` is the flag the first
  // Ctrl-C raises; it must outlive the bar.
  ProgressBar(bool lines_on_terminal, const std::atomic<bool>& stop);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void PhotoEnded();
  void ShowSaved(double saved_kb);
  void PhotosFound(long found, bool complete);

  // Writes `line` and a newline to `to`, standard output or standard error.
  void WriteLine(const std::string& line, std::FILE* to = stdout);

  // Clears the bar for good.
  void Stop();

 private:
  friend void ShowStoppingNow();
  friend void ClearBarAndEndBy(int signal_number);
  void RedrawUntilStopped(std::stop_token stop);
  void DrawLocked();
  void ClearLocked();

  const bool lines_on_terminal_;
  const std::atomic<bool>& stop_;
  const std::chrono::steady_clock::time_point started_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  ProgressState state_;
  bool shown_ = false;
  bool stopped_ = false;
  std::jthread redraw_;  // last: it starts once everything it reads is there
};

// For the thread that takes the stop signals; they act on the bar on the terminal, if any,
// under its lock. ShowStoppingNow draws it at once with kStoppingText, rather than at the
// next redraw, which may never come when the photos in progress end first.
// ClearBarAndEndBy clears it and, still holding its lock so that nothing is drawn after,
// ends the process by `signal_number` (whose default action ends it).
void ShowStoppingNow();
[[noreturn]] void ClearBarAndEndBy(int signal_number);

}  // namespace shrinkwell::cli
