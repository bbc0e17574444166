// The progress of a run as the window shows it: a bar with the photos handled against the
// photos found, the photos per second and the time left, and the same share in the title.
// Photos found come from the engine's count-ahead walk of names; until that count has ended
// the bar says that it is still counting. Once a run has ended (or a Start was refused) the
// strip keeps one line saying how it went, beside a button that brings the log back into
// view: the log itself gives way to the file list, and the line is what is left of the run;
// after a run whose originals went to the Trash, a second button offers to undo it.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace shrinkwell::app {

// Counts of a run, taken from the engine's reports.
struct RunProgress {
  long handled = 0;        // photos that have ended, whatever their outcome
  long done = 0;           // of those, photos shrunk and written
  long passed = 0;         // of those, photos passed by
  long uncarried = 0;      // of `passed`, photos holding a part their output cannot carry
  long upToDate = 0;       // of `passed`, photos whose output is up to date
  long shrunkBefore = 0;   // of `passed`, photos this program shrunk before
  long earlierOutputs = 0;  // of `passed`, outputs of earlier runs, which are no photos
  long failed = 0;         // photos that could not be read or saved, and folders not opened
  long failedFolders = 0;  // of `failed`, the folders
  long found = 0;          // photos the count-ahead walk has found so far
  bool counted = false;    // the count-ahead walk has ended: `found` is the run's total
};

// Whole percent of the photos found that have been handled; -1 while still counting.
int ProgressPercent(const RunProgress& progress);

// The bar's text after `seconds` of the run.
QString ProgressText(const RunProgress& progress, double seconds);

// The window title during a run: the share handled (or the photos handled while counting)
// before the window's caption, so that it shows in the task bar.
QString TitleWithProgress(const QString& caption, const RunProgress& progress);

// How a run ended, for its summary.
enum class RunEnd { kFinished, kStopped };

// The line left after a run: "完成" or "已停止", the photos shrunk, passed by (with those
// whose output could not carry a part of them, when there were any; outputs of earlier runs
// left out) and failed, and the time the run took; then, when there were any, the outputs up
// to date, the photos shrunk before (with the option that shrinks them again) and the
// earlier outputs met.
QString SummaryText(const RunProgress& progress, RunEnd end, double seconds);

// The line left after a refused Start: why the run did not begin.
QString RefusalText(const QString& reason);

class CRunProgress final : public QWidget {
  Q_OBJECT

 public:
  explicit CRunProgress(QWidget* parent);

  // Shows `progress` as it stands after `seconds` of the run: the bar and its text.
  void Show(const RunProgress& progress, double seconds);
  // Shows the one line `text` in place of the bar, with the log button; `failed` marks it.
  void ShowSummary(const QString& text, bool failed);
  // The log button's text for the area now showing the log (true) or the file list.
  void ShowingLog(bool log);
  // Offers the undo of the run the summary is of (shown only with a summary).
  void OfferUndo(bool offer);

  QProgressBar* Bar() const { return m_bar; }
  QPushButton* LogButton() const { return m_btnLog; }
  QPushButton* UndoButton() const { return m_btnUndo; }
  QString Text() const;

 private:
  QProgressBar* m_bar;
  QLabel* m_text;
  QPushButton* m_btnLog;
  QPushButton* m_btnUndo;
};

}  // namespace shrinkwell::app
