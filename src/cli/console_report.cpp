#include "console_report.h"

#include "text_format.h"

namespace shrinkwell::cli {
namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

}  // namespace

ConsoleReport::ConsoleReport(const std::atomic<bool>& stop, bool progress)
    : stop_(stop), progress_(progress) {}

void ConsoleReport::AddLine(const std::string& line) {
  ClearProgress();
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

void ConsoleReport::ShowSaved(double savedKB) { saved_kb_ = savedKB; }

bool ConsoleReport::StopRequested() const { return stop_.load(); }

void ConsoleReport::PhotoEnded(const PhotoOutcome&) {
  ++photos_;
  if (!progress_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - last_drawn_ < kRedrawInterval) return;
  last_drawn_ = now;
  std::fflush(stdout);  // keep the lines above the display
  DrawProgress();
}

void ConsoleReport::Finish(double savedKB) {
  ClearProgress();
  const std::string summary = FormatSavedText(savedKB);
  std::fwrite(summary.data(), 1, summary.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void ConsoleReport::ClearProgress() {
  if (!progress_shown_) return;
  std::fputs("\r\033[K", stderr);
  progress_shown_ = false;
}

void ConsoleReport::DrawProgress() {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  const double rate = seconds > 0.0 ? photos_ / seconds : 0.0;
  std::fprintf(stderr, "\r\033[K%ld photos, %s photos/s, %s", photos_, FormatFixed(rate, 1).c_str(),
               FormatSavedText(saved_kb_).c_str());
  std::fflush(stderr);
  progress_shown_ = true;
}

}  // namespace shrinkwell::cli
