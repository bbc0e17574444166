#include "progress_bar.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace shrinkwell::cli {
namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(200);
constexpr int kFallbackColumns = 80;
constexpr char kClear[] = "\r\033[K";

// The bar on the terminal, for the thread that takes the stop signals; guarded by
// g_live_mutex, which is taken before a bar's own lock, never after.
std::mutex g_live_mutex;
ProgressBar* g_live = nullptr;

int TerminalWidth() {
  struct winsize size {};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return kFallbackColumns;
}

}  // namespace

ProgressBar::ProgressBar(bool lines_on_terminal, const std::atomic<bool>& stop)
    : lines_on_terminal_(lines_on_terminal),
      stop_(stop),
      started_(std::chrono::steady_clock::now()),
      redraw_([this](std::stop_token stop) { RedrawUntilStopped(stop); }) {
  std::lock_guard live(g_live_mutex);
  g_live = this;
}

// Cleared before it stops being the live bar: a second Ctrl-C in between finds it gone from
// the screen, not drawn and out of its reach.
ProgressBar::~ProgressBar() {
  Stop();
  std::lock_guard live(g_live_mutex);
  if (g_live == this) g_live = nullptr;
}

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

void ProgressBar::WriteLine(const std::string& line, std::FILE* to) {
  std::lock_guard lock(mutex_);
  // The bar is on standard error: a line there always goes before it.
  const bool redraw = shown_ && (lines_on_terminal_ || to == stderr);
  if (redraw) ClearLocked();
  if (to == stderr) std::fflush(stdout);
  std::fwrite(line.data(), 1, line.size(), to);
  std::fputc('\n', to);
  if (redraw) {
    std::fflush(to);  // the line before the bar, whatever the buffering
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
  state_.stopping = stop_.load();
  const std::string text = kClear + FormatProgressLine(state_, TerminalWidth());
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
  shown_ = true;
}

void ProgressBar::ClearLocked() {
  if (!shown_) return;
  std::fputs(kClear, stderr);
  std::fflush(stderr);
  shown_ = false;
}

void ShowStoppingNow() {
  std::lock_guard live(g_live_mutex);
  if (g_live == nullptr) return;
  std::lock_guard lock(g_live->mutex_);
  if (g_live->shown_) g_live->DrawLocked();
}

void ClearBarAndEndBy(int signal_number) {
  std::lock_guard live(g_live_mutex);
  if (g_live != nullptr) {
    g_live->mutex_.lock();  // held to the end: nothing is drawn after this clear
    g_live->ClearLocked();
  }
  ::signal(signal_number, SIG_DFL);
  sigset_t own;
  sigemptyset(&own);
  sigaddset(&own, signal_number);
  ::pthread_sigmask(SIG_UNBLOCK, &own, nullptr);
  ::raise(signal_number);
  std::_Exit(128 + signal_number);  // only if the signal did not end the process
}

}  // namespace shrinkwell::cli
