// The progress of a run as the window shows it: a bar with the photos handled against the
// photos found, the photos per second and the time left, and the same share in the title.
// Photos found come from the engine's count-ahead walk of names; until that count has ended
// the bar says that it is still counting.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace shrinkwell::app {

// Counts of a run, taken from the engine's reports.
struct RunProgress {
  long handled = 0;      // photos that have ended, whatever their outcome
  long done = 0;         // of those, photos shrunk and written
  long found = 0;        // photos the count-ahead walk has found so far
  bool counted = false;  // the count-ahead walk has ended: `found` is the run's total
};

// Whole percent of the photos found that have been handled; -1 while still counting.
int ProgressPercent(const RunProgress& progress);

// The bar's text after `seconds` of the run.
QString ProgressText(const RunProgress& progress, double seconds);

// The window title during a run: the share handled (or the photos handled while counting)
// before the window's caption, so that it shows in the task bar.
QString TitleWithProgress(const QString& caption, const RunProgress& progress);

class CRunProgress final : public QWidget {
  Q_OBJECT

 public:
  explicit CRunProgress(QWidget* parent);

  // Shows `progress` as it stands after `seconds` of the run.
  void Show(const RunProgress& progress, double seconds);

  QProgressBar* Bar() const { return m_bar; }
  QString Text() const;

 private:
  QProgressBar* m_bar;
  QLabel* m_text;
};

}  // namespace shrinkwell::app
