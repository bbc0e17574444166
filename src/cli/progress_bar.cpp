#include "progress_bar.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

namespace shrinkwell::cli {
namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(200);
constexpr int kFallbackColumns = 80;

int TerminalWidth() {
  struct winsize size {};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return kFallbackColumns;
}

}  // namespace

ProgressBar::ProgressBar(bool lines_on_terminal)
    : lines_on_terminal_(lines_on_terminal),
      started_(std::chrono::steady_clock::now()),
      redraw_([this](std::stop_token stop) { RedrawUntilStopped(stop); }) {}

ProgressBar::~ProgressBar() { Stop(); }

void ProgressBar::PhotoEnded() {
  std::lock_guard lock(mutex_);
  ++state_.handled;
}

void ProgressBar::ShowSaved(double saved_kb) {
  std::lock_guard lock(mutex_);
  state_.saved_kb = saved_kb;
}

void ProgressBar::PhotosFound(long found, bool complete) {
  std::lock_guard lock(mutex_);
  state_.found = found;
  state_.counted = complete;
}

void ProgressBar::WriteLine(const std::string& line) {
  std::lock_guard lock(mutex_);
  const bool redraw = shown_ && lines_on_terminal_;
  if (redraw) ClearLocked();
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  if (redraw) {
    std::fflush(stdout);  // the line before the bar, whatever the buffering
    DrawLocked();
  }
}

void ProgressBar::Stop() {
  redraw_.request_stop();
  if (redraw_.joinable()) redraw_.join();
  std::lock_guard lock(mutex_);
  ClearLocked();
  stopped_ = true;
}

void ProgressBar::RedrawUntilStopped(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  while (!wake_.wait_for(lock, stop, kRedrawInterval, [] { return false; }) &&
         !stop.stop_requested()) {
    DrawLocked();
  }
}

void ProgressBar::DrawLocked() {
  if (stopped_) return;
  state_.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  const std::string text = "\r\033[K" + FormatProgressLine(state_, TerminalWidth());
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
  shown_ = true;
}

void ProgressBar::ClearLocked() {
  if (!shown_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  shown_ = false;
}

}  // namespace shrinkwell::cli
