// CShrinkwellDlg: the undo of the last run. After a run whose originals went to the Trash
// the strip under the lists offers 撤销 beside its summary, for as long as the window is
// open and no other run has begun: what the run wrote is kept in memory (the window keeps
// nothing between starts). Confirmed, the undo runs on the worker like a run: the window is
// in the running state, the undo's lines fill the log, and the strip then gives its counts.
// A run that replaced photos without the Trash is not offered: its originals are gone, as
// the confirmation before it said.
#include <QPushButton>
#include <system_error>

#include "identity/app_identity.h"
#include "widgets/folder_tree.h"
#include "dialog/message_boxes.h"
#include "identity/resource_ids.h"
#include "widgets/run_log.h"
#include "widgets/run_progress.h"
#include "dialog/shrinkwell_dlg.h"
#include "text_format.h"

namespace shrinkwell::app {
namespace {

const QString kConfirmUndoText = QStringLiteral(
    "确定要撤销刚才的处理吗?\n放入回收站的原图将放回原处,本次写入的新图片将被删除;"
    "此后改动过的文件保持不变.");

// Each photo's step as a log line, through the adapter like the run's lines.
class UndoLogLines final : public shrinkwell::UndoListener {
 public:
  explicit UndoLogLines(shrinkwell::RunReport& report) : m_report(report) {}
  void PhotoUndone(const shrinkwell::UndoStep& step) override {
    const char* tag = "[已保留]";
    if (step.action == shrinkwell::UndoAction::kRestored) tag = "[已恢复]";
    if (step.action == shrinkwell::UndoAction::kRemoved) tag = "[已删除]";
    if (step.action == shrinkwell::UndoAction::kFailed) tag = "[ERROR]";
    // A row of text as it stands, as the settings check's are.
    m_report.AddRow(shrinkwell::LogRow::Check(std::string(tag) + " " +
                                              shrinkwell::EscapeControls(step.path) +
                                              (step.why.empty() ? "" : ", " + step.why)));
  }

 private:
  shrinkwell::RunReport& m_report;
};

}  // namespace

void CShrinkwellDlg::OfferUndo() {
  m_runWritten = m_adapter.TakeWritten();
  const bool trashed = std::any_of(m_runWritten.begin(), m_runWritten.end(), [](const auto& e) {
    return e.record && e.record->trashed.has_value();
  });
  m_wndProgress->OfferUndo(m_runSettings.m_bTrash && trashed);
}

void CShrinkwellDlg::OnUndo() {
  if (m_bRunning || m_runWritten.empty()) return;
  const BoxAnswer answer = m_boxes.Show(this, QString::fromUtf8(kPromptCaption), kConfirmUndoText,
                                        BoxButtons::kYesNo, BoxIcon::kNone);
  if (answer != BoxAnswer::kYes) return;
  m_btnStart->setEnabled(false);
  m_treeShell->setEnabled(false);
  m_wndProgress->OfferUndo(false);
  m_lbLog->ClearLines();
  ShowLogArea(true);
  EnableCloseCommand(false);
  m_bStopRequested = false;
  m_bRunning = true;
  if (m_worker.joinable()) m_worker.join();
  try {
    m_worker = std::jthread(&CShrinkwellDlg::UndoWorker, this, std::exchange(m_runWritten, {}));
  } catch (const std::system_error&) {
    m_undoCounts = shrinkwell::UndoCounts{};
    EndRun();
  }
}

void CShrinkwellDlg::UndoWorker(CShrinkwellDlg* dialog,
                                std::vector<shrinkwell::UndoEntry> entries) {
  UndoLogLines lines(dialog->m_adapter);
  shrinkwell::UndoCounts counts;
  try {
    counts = shrinkwell::UndoWrittenFiles(entries, false, lines, nullptr,
                                          shrinkwell::DefaultJobs());
  } catch (...) {
    counts.failed = static_cast<int>(entries.size());
  }
  dialog->m_undoCounts = counts;  // read on the window thread, after EndRun hands over
  dialog->m_adapter.EndRun();
}

void CShrinkwellDlg::ShowUndoSummary() {
  const shrinkwell::UndoCounts& counts = *m_undoCounts;
  const QString text = QStringLiteral("撤销完成: 恢复 %1 张原图, 删除 %2 个新图片, 保留 %3 个, 失败 %4 个")
                           .arg(counts.restored)
                           .arg(counts.removed)
                           .arg(counts.left + counts.already)
                           .arg(counts.failed);
  m_wndProgress->ShowSummary(text, counts.failed > 0);
}

}  // namespace shrinkwell::app
