// window_probe FOLDER SCALE THRESHOLD [--log-only]: one run through the real window, as a
// person would make it: the window shown, the folder opened, scale and threshold typed,
// Start pressed and confirmed. With --log-only every photo is passed by without being read,
// so that lines reach the window as fast as the walk finds names: the log's worst case. Prints, as
// one line of key=value: the run's wall seconds (from Start to the idle state), the lines in the
// log, the process's processor seconds, and how late the window's event loop served a 20 ms timer
// during the run (largest and 99th percentile, milliseconds) — the time a Stop would wait. Runs on
// any Qt platform (offscreen, xcb).
#include <sys/resource.h>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "dialog/message_boxes.h"
#include "photo/photo_location.h"
#include "identity/resource_ids.h"
#include "widgets/run_log.h"
#include "startup/shrinkwell_app.h"
#include "dialog/shrinkwell_dlg.h"

namespace {

using namespace shrinkwell::app;

// Every question is answered Yes, as a person starting the run would.
class YesBoxes final : public CMessageBoxes {
 public:
  BoxAnswer Show(QWidget*, const QString&, const QString&, BoxButtons buttons, BoxIcon) override {
    return buttons == BoxButtons::kOk ? BoxAnswer::kOk : BoxAnswer::kYes;
  }
};

double ProcessorSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  CShrinkwellApp app(argc, argv);
  const QStringList args = app.arguments();
  const bool logOnly = args.size() == 5 && args[4] == QStringLiteral("--log-only");
  if (args.size() != 4 && !logOnly) {
    std::fprintf(stderr, "usage: window_probe FOLDER SCALE THRESHOLD [--log-only]\n");
    return 2;
  }
  shrinkwell::PhotoStep step;
  if (logOnly) {
    step = [](const shrinkwell::PhotoLocation& photo) {
      shrinkwell::PhotoOutcome outcome;
      outcome.status = shrinkwell::PhotoStatus::kPassed;
      outcome.path = photo.path;
      outcome.width = 800;
      outcome.height = 600;
      return outcome;
    };
  }
  YesBoxes boxes;
  CShrinkwellDlg dlg(boxes, step);
  dlg.show();
  dlg.OpenFolder(args[1]);
  qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_SCALE))->setText(args[2]);
  qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_SIDE_THRESHOLD))->setText(args[3]);

  // Lateness of a 20 ms timer while the run goes on.
  constexpr int kTickMs = 20;
  std::vector<double> lateMs;
  QElapsedTimer sinceTick;
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    lateMs.push_back(std::max(0.0, sinceTick.nsecsElapsed() / 1e6 - kTickMs));
    sinceTick.restart();
  });

  QElapsedTimer wall;
  double cpuAtStart = 0.0;
  QObject::connect(&dlg, &CShrinkwellDlg::RunEnded, [&] {
    const double seconds = wall.nsecsElapsed() / 1e9;
    ticker.stop();
    // The wait since the last tick: the end of the run (the last lines, the file list read
    // again) held the loop that long.
    const double endMs = std::max(0.0, sinceTick.nsecsElapsed() / 1e6 - kTickMs);
    std::sort(lateMs.begin(), lateMs.end());
    const double worst = lateMs.empty() ? 0.0 : lateMs.back();
    const double p99 = lateMs.empty() ? 0.0 : lateMs[lateMs.size() * 99 / 100];
    const double median = lateMs.empty() ? 0.0 : lateMs[lateMs.size() / 2];
    std::printf(
        "seconds=%.3f lines=%d cpu=%.3f loop_late_max_ms=%.1f loop_late_p99_ms=%.1f "
        "loop_late_median_ms=%.1f ticks=%zu end_ms=%.1f\n",
        seconds, dlg.RunLog()->LineCount(), ProcessorSeconds() - cpuAtStart, worst, p99, median,
        lateMs.size(), endMs);
    std::fflush(stdout);
    QCoreApplication::exit(0);
  });
  QTimer::singleShot(200, [&] {
    cpuAtStart = ProcessorSeconds();
    wall.start();
    sinceTick.start();
    ticker.start(kTickMs);
    qobject_cast<QPushButton*>(dlg.GetDlgItem(IDC_START))->click();
  });
  return app.exec();
}
