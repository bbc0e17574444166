// Engine reports turned into control operations on the window thread.
#include "run_adapter.h"

#include <QMetaObject>
#include <QThread>

namespace shrinkwell::app {

CRunAdapter::CRunAdapter(CRunControls& controls, const std::atomic<bool>& stopRequested)
    : m_controls(controls), m_bStopRequested(stopRequested) {}

template <typename Operation>
void CRunAdapter::OnWindowThread(Operation operation) {
  if (QThread::currentThread() == thread()) {
    operation();
    return;
  }
  // Served by whatever event loop the window thread is in: the dialog's, or that of a
  // message box or the about box shown over it.
  QMetaObject::invokeMethod(this, operation, Qt::BlockingQueuedConnection);
}

void CRunAdapter::AddLine(const std::string& line) {
  const QString text = QString::fromStdString(line);
  OnWindowThread([this, &text] { m_controls.AddLogLine(text); });
}

void CRunAdapter::ShowSaved(double savedKB) {
  OnWindowThread([this, savedKB] { m_controls.ShowSavedKB(savedKB); });
}

bool CRunAdapter::StopRequested() const { return m_bStopRequested.load(); }

void CRunAdapter::Repaint() {
  OnWindowThread([this] { m_controls.RepaintWindow(); });
}

void CRunAdapter::PhotoEnded(const shrinkwell::PhotoOutcome& outcome) {
  ++m_progress.handled;
  if (outcome.status == shrinkwell::PhotoStatus::kDone) ++m_progress.done;
  const RunProgress progress = m_progress;
  OnWindowThread([this, progress] { m_controls.ShowProgress(progress); });
}

void CRunAdapter::PhotosFound(long found, bool complete) {
  m_progress.found = found;
  m_progress.counted = complete;
  const RunProgress progress = m_progress;
  OnWindowThread([this, progress] { m_controls.ShowProgress(progress); });
}

void CRunAdapter::BeginRun() { m_progress = {}; }

void CRunAdapter::EndRun() {
  OnWindowThread([this] { m_controls.EndRun(); });
}

}  // namespace shrinkwell::app
