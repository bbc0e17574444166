// CShrinkwellDlg: the command table, the keys, closing, the about item and help.
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>

#include "dialog/about_dlg.h"
#include "identity/app_identity.h"
#include "dialog/message_boxes.h"
#include "dialog/options_dlg.h"
#include "identity/resource_ids.h"
#include "dialog/shrinkwell_dlg.h"

namespace shrinkwell::app {

// Every command the dialog handles, bound to its number; buttons send their control number.
std::span<const CShrinkwellDlg::CommandEntry> CShrinkwellDlg::CommandTable() {
  static constexpr CommandEntry kTable[] = {
      {IDC_START, &CShrinkwellDlg::OnStart}, {IDC_OVERWRITE, &CShrinkwellDlg::OnOverwriteClicked},
      {IDOK, &CShrinkwellDlg::OnOkCommand},  {IDC_EXIT, &CShrinkwellDlg::OnExit},
      {IDC_STOP, &CShrinkwellDlg::OnStop},   {IDCANCEL, &CShrinkwellDlg::OnCancel},
      {ID_HELP, &CShrinkwellDlg::OnHelp},    {IDC_VIEW_LOG, &CShrinkwellDlg::OnViewLog},
      {IDC_OPTIONS, &CShrinkwellDlg::OnOptions}, {IDC_DRY_RUN, &CShrinkwellDlg::OnDryRun},
      {IDC_PREVIEW, &CShrinkwellDlg::OnPreview}, {IDC_UNDO, &CShrinkwellDlg::OnUndo},
  };
  return kTable;
}

bool CShrinkwellDlg::OnCommand(int id) {
  for (const CommandEntry& entry : CommandTable()) {
    if (entry.id == id) {
      (this->*entry.handler)();
      return true;
    }
  }
  return false;
}

// Enter clicks the focused push button; anywhere else it is the OK command, which does
// nothing. F1 without Shift, Ctrl or Alt asks for help. Esc does nothing, idle or running:
// a key pressed to leave a field or a menu must not end the program with its settings
// unsaved and no word said; 退出 and the close box leave.
void CShrinkwellDlg::keyPressEvent(QKeyEvent* event) {
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
      button->click();
    } else {
      OnCommand(IDOK);
    }
    return;
  }
  if (plain && event->key() == Qt::Key_F1) {
    OnCommand(ID_HELP);
    return;
  }
  if (plain && event->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(event);
}

// The close box: the cancel command.
void CShrinkwellDlg::reject() { OnCommand(IDCANCEL); }

// The cancel command ends the dialog at once without reading the fields; during a run it is
// ignored, so that the dialog never ends under a running worker.
void CShrinkwellDlg::OnCancel() {
  if (m_bRunning) return;
  QDialog::reject();
}

// The close box and Alt+F4 while the close command is disabled (during a run) do nothing.
void CShrinkwellDlg::closeEvent(QCloseEvent* event) {
  if (!m_bCloseEnabled || m_bRunning) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// The window menu of this program: a context menu on the dialog's background (and Alt+O,
// Alt+A).
void CShrinkwellDlg::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* options = menu.addAction(QString::fromUtf8(kOptionsMenuText));
  options->setShortcut(QKeySequence(Qt::ALT | Qt::Key_O));
  options->setEnabled(!m_bRunning);
  QAction* about = menu.addAction(QString::fromUtf8(kAboutMenuText));
  about->setShortcut(QKeySequence(Qt::ALT | Qt::Key_A));
  const QAction* chosen = menu.exec(event->globalPos());
  if (chosen == options) OnSysCommand(ID_SYS_OPTIONS);
  if (chosen == about) OnSysCommand(ID_SYS_ABOUT);
}

void CShrinkwellDlg::OnSysCommand(int command) {
  if ((command & 0xFFF0) == ID_SYS_ABOUT) {
    CAboutDlg about(this);
    about.exec();
  } else if ((command & 0xFFF0) == ID_SYS_OPTIONS) {
    OnOptions();
  }
}

// The choices change only between runs; the run under way keeps its own copy anyway.
void CShrinkwellDlg::OnOptions() {
  if (m_bRunning) return;
  COptionsDlg options(m_settings, m_checkOverwrite->isChecked(), this);
  if (options.exec() != QDialog::Accepted) return;
  options.ApplyTo(m_settings);
  ShowScaleUse();
  RequestPreview();
}

// No help file belongs to the program; asking for help always fails, as on the platform
// this window comes from.
void CShrinkwellDlg::OnHelp() {
  m_boxes.Show(this, QString::fromUtf8(kBoxCaption), QStringLiteral("启动帮助失败。"),
               BoxButtons::kOk, BoxIcon::kExclamation);
}

}  // namespace shrinkwell::app
