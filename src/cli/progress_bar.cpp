#include "progress_bar.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

namespace shrinkwell::cli {
namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(200);
constexpr int kFallbackColumns = 80;
constexpr char kClear[] = "\r\033[K";

// What a signal handler may look at: whether a bar is on the terminal, and whether it was
// cleared for good (no thread draws it again then).
std::atomic<bool> g_on_screen{false};
std::atomic<bool> g_cleared_for_good{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void WriteNow(const char* text, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(STDERR_FILENO, text, size);
    if (written <= 0) return;
    text += written;
    size -= static_cast<std::size_t>(written);
  }
}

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
  if (stopped_ || g_cleared_for_good.load()) return;
  state_.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  state_.stopping = stop_.load();
  const std::string text = kClear + FormatProgressLine(state_, TerminalWidth());
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
  shown_ = true;
  g_on_screen.store(true);
}

void ProgressBar::ClearLocked() {
  if (!shown_) return;
  g_on_screen.store(false);
  std::fputs(kClear, stderr);
  std::fflush(stderr);
  shown_ = false;
}

void ShowStoppingNow() {
  if (!g_on_screen.load() || g_cleared_for_good.load()) return;
  WriteNow(kClear, sizeof kClear - 1);
  WriteNow(kStoppingText, sizeof kStoppingText - 1);
}

void ClearBarNow() {
  g_cleared_for_good.store(true);
  if (g_on_screen.load()) WriteNow(kClear, sizeof kClear - 1);
}

}  // namespace shrinkwell::cli
