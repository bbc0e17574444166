// The one adapter between a run and the window. The engine's reports come from the run's
// threads (one at a time: the engine serialises them); the adapter gathers them and hands
// them to the window thread in batches, a few times a second, so that a worker never waits
// for the window and the window never sorts, lays out and paints once per photo. What the
// window shows is the same: every line, in its sorted place, and the last total. The run's
// end waits until every line has been shown, then puts the window back to idle. Reports made
// on the window thread itself (the settings check of Start) are shown at once. The stop
// question is answered from the atomic flag that the Stop button sets.
//
// Holding: while the window asks whether to stop, the run's threads that ask StopRequested
// wait for the answer, so no new photo or folder entry begins behind the question (the engine
// asks before every entry and the pool before every photo); photos already begun go on and
// end. Only the run's threads wait, never the window thread, and they wait on a lock of their
// own: the window thread, serving the question's modal loop, still takes every hand-over.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "widgets/run_log_model.h"
#include "widgets/run_progress.h"
#include "run_report.h"
#include "shrink_settings.h"
#include "undo/undo_entry.h"

namespace shrinkwell::app {

// The control operations a run makes on the window; called on the window thread only.
class CRunControls {
 public:
  // Adds the rows one after the other, each to its sorted place in the log.
  virtual void AddLogRows(const QList<CLogRow>& rows) = 0;
  virtual void ShowSavedKB(double savedKB) = 0;
  virtual void ShowProgress(const RunProgress& progress) = 0;
  // Marks the log row of the folder at `folder` (as the walk met it), which the walk could
  // not open, for `reason`.
  virtual void MarkFolderFailed(const QString& folder, const QString& reason) = 0;
  virtual void RepaintWindow() = 0;
  // Puts the window back into the idle state; the run's last operation.
  virtual void EndRun() = 0;

 protected:
  ~CRunControls() = default;
};

class CRunAdapter final : public QObject, public shrinkwell::RunReport {
 public:
  // Lives on the window thread; `controls` and `stopRequested` must outlive it.
  CRunAdapter(CRunControls& controls, const std::atomic<bool>& stopRequested);

  // RunReport, from any thread; none of them waits for the window.
  void AddRow(const shrinkwell::LogRow& row) override;
  void ShowSaved(double savedKB) override;
  bool StopRequested() const override;
  void Repaint() override;
  void PhotoEnded(const shrinkwell::PhotoOutcome& outcome) override;
  void PhotosFound(long found, bool complete) override;
  void FolderFailed(const std::string& path, const std::string& reason) override;

  // Holds (true) or lets go (false) the run's threads at StopRequested; on the window thread.
  void HoldRun(bool hold);

  // Starts the counts of a new run with `settings`, by which its photos' reasons are worded;
  // on the window thread, before the run's worker starts.
  void BeginRun(const shrinkwell::ShrinkSettings& settings = {});
  // The run's last call, from its worker: returns once every report has been shown and the
  // window is idle again.
  void EndRun();
  // What the run wrote, photo by photo, for its undo; on the window thread once it has ended.
  std::vector<shrinkwell::UndoEntry> TakeWritten();

 private:
  // What has come since the last hand-over.
  struct Pending {
    QList<CLogRow> rows;
    bool bSaved = false;
    double savedKB = 0.0;
    bool bProgress = false;
    bool bRepaint = false;
    QList<QPair<QString, QString>> failedFolders;  // folder, reason
  };

  // Takes a report's change under the lock, then shows it at once on the window thread or
  // makes sure a hand-over is coming.
  template <typename Change>
  void Report(Change change);
  void ScheduleDelivery();
  void Deliver();

  CRunControls& m_controls;
  const std::atomic<bool>& m_bStopRequested;
  // Set before the run's threads start, only read while they run.
  shrinkwell::ShrinkSettings m_runSettings;

  std::mutex m_mutex;  // guards the four members below
  Pending m_pending;
  RunProgress m_progress;
  std::vector<shrinkwell::UndoEntry> m_written;
  bool m_bDeliveryAsked = false;  // a hand-over is asked of the window thread

  mutable std::mutex m_holdMutex;  // guards m_bHeld
  mutable std::condition_variable m_released;
  bool m_bHeld = false;

  // Window thread only.
  QTimer m_deliveryTimer;
  QElapsedTimer m_sinceDelivery;
};

}  // namespace shrinkwell::app
