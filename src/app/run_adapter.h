// The one adapter between a run and the window: it takes the engine's reports, from whatever
// thread they come, and carries each out as a control operation on the window thread,
// returning when the operation is done. The stop question is answered from the atomic flag
// that the Stop button sets.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <string>

#include "run_progress.h"
#include "run_report.h"

namespace shrinkwell::app {

// The control operations a run makes on the window; called on the window thread only.
class CRunControls {
 public:
  virtual void AddLogLine(const QString& line) = 0;
  virtual void ShowSavedKB(double savedKB) = 0;
  virtual void ShowProgress(const RunProgress& progress) = 0;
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

  void AddLine(const std::string& line) override;
  void ShowSaved(double savedKB) override;
  bool StopRequested() const override;
  void Repaint() override;
  void PhotoEnded(const shrinkwell::PhotoOutcome& outcome) override;
  void PhotosFound(long found, bool complete) override;

  // Starts the counts of a new run; on the window thread, before the run's worker starts.
  void BeginRun();
  void EndRun();

 private:
  // Runs `operation` on the window thread and returns when it is done. On the window thread
  // itself (the settings check of Start) it runs at once.
  template <typename Operation>
  void OnWindowThread(Operation operation);

  CRunControls& m_controls;
  const std::atomic<bool>& m_bStopRequested;
  RunProgress m_progress;  // written by the engine's serialised reports
};

}  // namespace shrinkwell::app
