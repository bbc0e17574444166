// CShrinkwellDlg: the Start, Stop and Exit commands and the worker of a run.
//
// Window states: idle (Start and the tree enabled, the file list shown, the log hidden, Close
// enabled), awaiting confirmation (Start and the tree disabled), running (the log shown
// instead of the file list, Close disabled, m_bRunning set) and stopping (Stop disabled,
// m_bStopRequested set). The worker puts the window back to idle through the adapter; the
// strip under the lists then keeps the run's summary. A refused Start stays idle with the
// log in view and the refusal in the strip, so that the reason is seen.
#include <QPushButton>
#include <optional>
#include <system_error>

#include "identity/app_identity.h"
#include "words/confirm_text.h"
#include "words/conflict_text.h"
#include "words/field_text.h"
#include "widgets/file_list.h"
#include "widgets/folder_tree.h"
#include "dialog/message_boxes.h"
#include "dialog/options_dlg.h"
#include "identity/resource_ids.h"
#include "widgets/run_log.h"
#include "widgets/run_progress.h"
#include "dialog/shrinkwell_dlg.h"

namespace shrinkwell::app {
namespace {

const QString kConfirmStopText = QStringLiteral("确定要放弃继续处理吗?\n已经处理的将不可恢复.");
// A dry run's question: what it does instead of the warnings of a run that writes.
const QString kConfirmDryRunText = QStringLiteral(
    "确定要试运行吗?\n试运行和转换走同样的步骤，日志列出每张照片会怎样处理、能节省多少，"
    "但不会写入、改动或删除任何文件。\n\n当前目录:  ");
const QString kStopFirstText = QStringLiteral("请先停止处理!");

}  // namespace

void CShrinkwellDlg::OnStart() { StartRun(false); }

void CShrinkwellDlg::OnDryRun() { StartRun(true); }

// 转换 and 试运行: the same commit, checks and run; a dry run writes nothing and asks its
// own question.
void CShrinkwellDlg::StartRun(bool dryRun) {
  // A field that does not parse has shown its message and keeps the focus: Start ends there,
  // rather than ask to run with a value other than the one the field shows.
  if (!UpdateData(true)) return;
  m_lbLog->ClearLines();
  m_runSettings = SettingsForRun();
  m_runSettings.m_bDryRun = dryRun;
  const shrinkwell::ShrinkSettings& settings = m_runSettings;
  if (const auto conflict = shrinkwell::CheckOutputChoices(settings)) {
    m_boxes.Show(this, QString::fromUtf8(kPromptCaption), ConflictText(*conflict),
                 BoxButtons::kOk, BoxIcon::kNone);
    return;
  }
  if (!shrinkwell::CheckShrinkSettings(settings, m_adapter)) {
    ShowRefusal();
    return;
  }

  m_btnStart->setEnabled(false);
  m_btnDryRun->setEnabled(false);
  m_treeShell->setEnabled(false);
  repaint();
  // A dry run writes nothing: its question says so instead of the warnings of a run.
  const BoxAnswer answer = m_boxes.Show(
      this, QString::fromUtf8(kPromptCaption),
      dryRun ? kConfirmDryRunText + QString::fromStdString(settings.m_strFolder)
             : ConfirmStartText(settings),
      BoxButtons::kYesNo,
      !dryRun && ConfirmReplacesForGood(settings) ? BoxIcon::kExclamation : BoxIcon::kNone);
  if (answer != BoxAnswer::kYes) {
    m_btnStart->setEnabled(true);
    m_btnDryRun->setEnabled(true);
    m_treeShell->setEnabled(true);
    return;
  }
  m_btnStop->setEnabled(true);
  m_btnOptions->setEnabled(false);
  m_bStopRequested = false;
  m_dSavedKB = 0.0;
  m_adapter.BeginRun(m_runSettings);
  m_runClock.start();
  ShowProgress({});
  ShowProgressStrip(true);
  ShowLogArea(true);
  EnableCloseCommand(false);
  m_bRunning = true;
  StartWorker();
}

// The check has logged the settings and, last, its verdict: the log comes into view and the
// strip says why nothing began.
void CShrinkwellDlg::ShowRefusal() {
  m_wndProgress->ShowSummary(RefusalText(m_strLastLogLine), true);
  ShowProgressStrip(true);
  ShowLogArea(true);
}

// The settings of a run: the members as committed, without the choices whose greyed-out
// boxes kept their state (the Trash when not overwriting, and the like: DropIdleChoices),
// and, where the options ask for the sides, the scale of 1 the command line has then: the
// greyed-out field's scale is not used, and must not have the run refused.
shrinkwell::ShrinkSettings CShrinkwellDlg::SettingsForRun() const {
  shrinkwell::ShrinkSettings settings = m_settings;
  shrinkwell::DropIdleChoices(settings);
  if (settings.AsksSides()) {
    settings.m_fScale = static_cast<float>(shrinkwell::kMaxScale);
  }
  return settings;
}

void CShrinkwellDlg::StartWorker() {
  // The previous run's worker has finished its last operation; only its return is left.
  if (m_worker.joinable()) m_worker.join();
  try {
    m_worker = std::jthread(&CShrinkwellDlg::RunWorker, this, m_runSettings);
  } catch (const std::system_error&) {
    // No thread: the window must not stay in the running state with Exit refused for good.
    EndRun();
  }
}

// The worker's entry. `settings` is the run's own copy: the tree may rewrite the folder
// member while the run goes on.
unsigned CShrinkwellDlg::RunWorker(CShrinkwellDlg* dialog, shrinkwell::ShrinkSettings settings) {
  try {
    const int jobs = shrinkwell::DefaultJobs();
    std::optional<shrinkwell::ShrinkRun> run;
    if (dialog->m_step) {
      run.emplace(settings, dialog->m_adapter, jobs, dialog->m_step);
    } else {
      run.emplace(settings, dialog->m_adapter, jobs);
    }
    run->WalkFolder(settings.m_strFolder);
  } catch (...) {
    // Whatever escapes the walk ends the run; the window is put back to idle below.
  }
  dialog->m_adapter.EndRun();
  return 0;
}

// While the question is open the run is held: no new photo begins behind it, and photos
// already begun end. The answer is set before the run is let go, so that a Yes stops it
// before anything further begins.
void CShrinkwellDlg::OnStop() {
  if (!m_bRunning) return;
  m_adapter.HoldRun(true);
  const BoxAnswer answer = m_boxes.Show(this, QString::fromUtf8(kPromptCaption), kConfirmStopText,
                                        BoxButtons::kYesNo, BoxIcon::kNone);
  if (answer == BoxAnswer::kYes) {
    m_btnStop->setEnabled(false);
    m_bStopRequested = true;
  }
  m_adapter.HoldRun(false);
}

void CShrinkwellDlg::OnExit() {
  if (m_bRunning) {
    m_boxes.Show(this, QString::fromUtf8(kPromptCaption), kStopFirstText, BoxButtons::kOk,
                 BoxIcon::kNone);
    return;
  }
  if (UpdateData(true)) accept();
}

}  // namespace shrinkwell::app
