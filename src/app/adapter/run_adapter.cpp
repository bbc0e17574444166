// Engine reports gathered and handed to the window thread in batches.
#include "adapter/run_adapter.h"

#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <utility>

#include "log_row.h"
#include "photo_outcome.h"
#include "words/photo_reason.h"
#include "text_format.h"

namespace shrinkwell::app {
namespace {

// Hand-overs at most this often: the log, the total and the bar change a few times a second.
constexpr qint64 kDeliveryIntervalMs = 200;

bool Failed(const shrinkwell::PhotoOutcome& outcome) {
  return outcome.status == shrinkwell::PhotoStatus::kReadFailed ||
         outcome.status == shrinkwell::PhotoStatus::kSaveFailed;
}

// The window's row for the engine's: its line as the log has always shown it, and its marks.
CLogRow WindowRow(const shrinkwell::LogRow& row, const shrinkwell::ShrinkSettings& settings) {
  CLogRow shown;
  shown.text = QString::fromStdString(shrinkwell::FormatLogLine(row));
  switch (row.kind) {
    case shrinkwell::LogRowKind::kCheck:
      break;
    case shrinkwell::LogRowKind::kFolder:
      shown.folder = QString::fromStdString(row.path);
      shown.pathStart = 0;
      shown.pathLength = shown.text.size();
      break;
    case shrinkwell::LogRowKind::kPhoto:
      // The path follows the line's tag ("[DONE] " and the like), which cannot hold it.
      if (const QString path = QString::fromStdString(shrinkwell::EscapeControls(row.photo.path));
          !path.isEmpty()) {
        shown.pathStart = shown.text.indexOf(path);
        shown.pathLength = shown.pathStart < 0 ? 0 : path.size();
      }
      shown.bFailed = Failed(row.photo);
      shown.reason = PhotoReasonText(row.photo, settings);
      break;
  }
  return shown;
}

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

void CRunAdapter::AddRow(const shrinkwell::LogRow& row) {
  CLogRow shown = WindowRow(row, m_runSettings);
  Report([&] { m_pending.rows.append(std::move(shown)); });
}

void CRunAdapter::ShowSaved(double savedKB) {
  Report([&] {
    m_pending.bSaved = true;
    m_pending.savedKB = savedKB;
  });
}

// A run's thread waits here while the stop question is open, then takes its answer.
bool CRunAdapter::StopRequested() const {
  if (QThread::currentThread() != thread()) {
    std::unique_lock lock(m_holdMutex);
    m_released.wait(lock, [this] { return !m_bHeld; });
  }
  return m_bStopRequested.load();
}

void CRunAdapter::HoldRun(bool hold) {
  {
    const std::lock_guard lock(m_holdMutex);
    m_bHeld = hold;
  }
  if (!hold) m_released.notify_all();
}

void CRunAdapter::Repaint() {
  Report([&] { m_pending.bRepaint = true; });
}

// A photo passed by because its output cannot carry a part of it is counted apart.
void CRunAdapter::PhotoEnded(const shrinkwell::PhotoOutcome& outcome) {
  if (outcome.written) {
    const std::lock_guard lock(m_mutex);
    m_written.push_back({outcome.path, outcome.output_path, outcome.written});
  }
  const bool uncarried = outcome.status == shrinkwell::PhotoStatus::kPassed &&
                         outcome.pass_reason == shrinkwell::PassReason::kCannotCarry;
  const shrinkwell::EarlierWork earlier = shrinkwell::EarlierWorkOf(outcome);
  Report([&] {
    ++m_progress.handled;
    switch (outcome.status) {
      case shrinkwell::PhotoStatus::kDone:
        ++m_progress.done;
        break;
      case shrinkwell::PhotoStatus::kPassed:
        ++m_progress.passed;
        if (uncarried) ++m_progress.uncarried;
        switch (earlier) {
          case shrinkwell::EarlierWork::kUpToDate:
            ++m_progress.upToDate;
            break;
          case shrinkwell::EarlierWork::kShrunkBefore:
            ++m_progress.shrunkBefore;
            break;
          case shrinkwell::EarlierWork::kEarlierOutput:
            ++m_progress.earlierOutputs;
            break;
          case shrinkwell::EarlierWork::kNone:
            break;
        }
        break;
      case shrinkwell::PhotoStatus::kReadFailed:
      case shrinkwell::PhotoStatus::kSaveFailed:
        ++m_progress.failed;
        break;
    }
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

// The folder's row (at the same path) came before; it is marked, and the folder counts among
// the failures.
void CRunAdapter::FolderFailed(const std::string& path, const std::string& reason) {
  QString folder = QString::fromStdString(path);
  QString why = QStringLiteral("无法打开此文件夹：") + QString::fromStdString(reason);
  Report([&] {
    ++m_progress.failed;
    ++m_progress.failedFolders;
    m_pending.failedFolders.append({std::move(folder), std::move(why)});
    m_pending.bProgress = true;
  });
}

void CRunAdapter::BeginRun(const shrinkwell::ShrinkSettings& settings) {
  const std::lock_guard lock(m_mutex);
  m_progress = {};
  m_runSettings = settings;
  m_written.clear();
}

std::vector<shrinkwell::UndoEntry> CRunAdapter::TakeWritten() {
  const std::lock_guard lock(m_mutex);
  return std::exchange(m_written, {});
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
  if (!batch.rows.isEmpty()) m_controls.AddLogRows(batch.rows);
  for (const auto& [folder, reason] : batch.failedFolders) {
    m_controls.MarkFolderFailed(folder, reason);
  }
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
