// Engine reports gathered and handed to the window thread in batches.
#include "run_adapter.h"

#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <utility>

namespace shrinkwell::app {
namespace {

// Hand-overs at most this often: the log, the total and the bar change a few times a second.
constexpr qint64 kDeliveryIntervalMs = 200;

}  // namespace

CRunAdapter::CRunAdapter(CRunControls& controls, const std::atomic<bool>& stopRequested)
    : m_controls(controls), m_bStopRequested(stopRequested) {
  m_deliveryTimer.setSingleShot(true);
  connect(&m_deliveryTimer, &QTimer::timeout, this, &CRunAdapter::Deliver);
}

template <typename Change>
void CRunAdapter::Report(Change change) {
  bool askForDelivery = false;
  {
    const std::lock_guard lock(m_mutex);
    change();
    askForDelivery = !std::exchange(m_bDeliveryAsked, true);
  }
  if (QThread::currentThread() == thread()) {
    Deliver();
  } else if (askForDelivery) {
    // Served by whatever event loop the window thread is in: the dialog's, or that of a
    // message box or the about box shown over it.
    QMetaObject::invokeMethod(this, &CRunAdapter::ScheduleDelivery, Qt::QueuedConnection);
  }
}

void CRunAdapter::AddLine(const std::string& line) {
  QString text = QString::fromStdString(line);
  Report([&] { m_pending.lines.append(std::move(text)); });
}

void CRunAdapter::ShowSaved(double savedKB) {
  Report([&] {
    m_pending.bSaved = true;
    m_pending.savedKB = savedKB;
  });
}

bool CRunAdapter::StopRequested() const { return m_bStopRequested.load(); }

void CRunAdapter::Repaint() {
  Report([&] { m_pending.bRepaint = true; });
}

void CRunAdapter::PhotoEnded(const shrinkwell::PhotoOutcome& outcome) {
  Report([&] {
    ++m_progress.handled;
    if (outcome.status == shrinkwell::PhotoStatus::kDone) ++m_progress.done;
    m_pending.bProgress = true;
  });
}

void CRunAdapter::PhotosFound(long found, bool complete) {
  Report([&] {
    m_progress.found = found;
    m_progress.counted = complete;
    m_pending.bProgress = true;
  });
}

void CRunAdapter::BeginRun() {
  const std::lock_guard lock(m_mutex);
  m_progress = {};
}

// On the window thread: the next hand-over comes a delivery interval after the last one.
void CRunAdapter::ScheduleDelivery() {
  if (m_deliveryTimer.isActive()) return;
  const qint64 waited = m_sinceDelivery.isValid() ? m_sinceDelivery.elapsed() : kDeliveryIntervalMs;
  m_deliveryTimer.start(static_cast<int>(std::max<qint64>(0, kDeliveryIntervalMs - waited)));
}

// On the window thread: everything gathered so far, shown in one go.
void CRunAdapter::Deliver() {
  Pending batch;
  RunProgress progress;
  {
    const std::lock_guard lock(m_mutex);
    batch = std::exchange(m_pending, {});
    progress = m_progress;
    m_bDeliveryAsked = false;
  }
  m_deliveryTimer.stop();
  m_sinceDelivery.start();
  if (!batch.lines.isEmpty()) m_controls.AddLogLines(batch.lines);
  if (batch.bSaved) m_controls.ShowSavedKB(batch.savedKB);
  if (batch.bProgress) m_controls.ShowProgress(progress);
  if (batch.bRepaint) m_controls.RepaintWindow();
}

void CRunAdapter::EndRun() {
  const auto end = [this] {
    Deliver();
    m_controls.EndRun();
  };
  if (QThread::currentThread() == thread()) {
    end();
    return;
  }
  QMetaObject::invokeMethod(this, end, Qt::BlockingQueuedConnection);
}

}  // namespace shrinkwell::app
