// CShrinkwellDlg: construction from the template, initialisation, the folder tree's
// notifications and the control operations of a run.
#include "dialog/shrinkwell_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <algorithm>

#include "identity/app_icon.h"
#include "identity/app_identity.h"
#include "adapter/desktop_notifier.h"
#include "widgets/file_list.h"
#include "widgets/folder_tree.h"
#include "widgets/link_button.h"
#include "dialog/main_template.h"
#include "dialog/message_boxes.h"
#include "widgets/run_log.h"
#include "widgets/run_progress.h"
#include "text_format.h"

namespace shrinkwell::app {

CShrinkwellDlg::CShrinkwellDlg(CMessageBoxes& boxes, shrinkwell::PhotoStep step)
    : m_boxes(boxes),
      m_step(std::move(step)),
      m_units(DialogUnits::FromFont(QApplication::font())),
      m_hIcon(AppIcon()),
      m_adapter(*this, m_bStopRequested) {
  m_strCaption = QString::fromUtf8(kMainCaptionPrefix) + u' ' + QString::fromUtf8(kMakerUrl);
  setWindowTitle(m_strCaption);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setSizeGripEnabled(false);
  setAcceptDrops(true);
  resize(m_units.ToPixelsX(kMainWidthDu), m_units.ToPixelsY(kMainHeightDu));
  CreateControls();
  OnInitDialog();
  setMinimumSize(MinimumSize());
  resize(FirstSize());
}

// Nothing ends the dialog during a run (Exit, Esc and the close box refuse), so by now the
// worker has made its last operation and only its return is left for m_worker to join.
CShrinkwellDlg::~CShrinkwellDlg() = default;

QWidget* CShrinkwellDlg::GetDlgItem(int id) const {
  const auto found = m_controls.find(id);
  return found == m_controls.end() ? nullptr : found->second;
}

// A number the template lacks, or a control of another type, is a fault of the program: it
// stops at the dialog's making, which every window test does, not at some later use.
template <typename Control>
void CShrinkwellDlg::TakeControl(int id, Control*& member) {
  member = qobject_cast<Control*>(GetDlgItem(id));
  if (member == nullptr) qFatal("control %d is not in the dialog's template as its type", id);
}

QWidget* CShrinkwellDlg::CreateControl(const ControlTemplate& control) {
  const QString text = QString::fromUtf8(control.text);
  switch (control.kind) {
    case ControlKind::kListBox:
      return m_lbLog = new CRunLog(this);
    case ControlKind::kEdit:
      return new QLineEdit(text, this);
    case ControlKind::kLabel:
      return new QLabel(text, this);
    case ControlKind::kFolderTree:
      return m_treeShell = new CFolderTree(this);
    case ControlKind::kCheckBox:
      return new QCheckBox(text, this);
    case ControlKind::kPushButton: {
      auto* button = new QPushButton(text, this);
      button->setAutoDefault(false);
      return button;
    }
    case ControlKind::kLink:
      return new CLinkButton(text, QUrl(QString::fromUtf8(kMakerUrl)), this);
    case ControlKind::kFileList:
      return m_listShell = new CFileList(this);
    case ControlKind::kIcon:
      break;
  }
  return new QLabel(this);
}

// Creates the controls in template order, which is also the tab order.
void CShrinkwellDlg::CreateControls() {
  for (const ControlTemplate& control : kMainTemplate) {
    QWidget* widget = CreateControl(control);
    QRect place = m_units.ToPixels(QRect(control.x, control.y, control.w, control.h));
    // A check box is as wide as its text with its mnemonic needs, where the template's
    // width (measured for a narrower font) is too narrow.
    if (control.kind == ControlKind::kCheckBox) {
      place.setWidth(std::max(place.width(), widget->sizeHint().width()));
    }
    widget->setGeometry(place);
    widget->setEnabled(control.enabled);
    widget->setVisible(control.visible);
    if (control.y < kMainTopRowEndDu) m_topRow.push_back({widget, place});
    if (control.id == kNoControlId) continue;
    m_controls[control.id] = widget;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      if (control.kind != ControlKind::kLink) {
        const int id = control.id;
        connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
      }
    }
  }
  TakeControl(IDC_FOLDER, m_editFolder);
  TakeControl(IDC_EXTENSIONS, m_editExtensions);
  TakeControl(IDC_SCALE, m_editScale);
  TakeControl(IDC_SIDE_THRESHOLD, m_editSideThreshold);
  TakeControl(IDC_OVERWRITE, m_checkOverwrite);
  TakeControl(IDC_RECURSIVE, m_checkRecursive);
  TakeControl(IDC_START, m_btnStart);
  TakeControl(IDC_STOP, m_btnStop);
  TakeControl(IDC_EXIT, m_btnExit);
  TakeControl(IDC_SAVED, m_editSaved);
  KeepSavedReadable();
  // Hidden until the first Start; placed under the lists by the layout.
  m_wndProgress = new CRunProgress(this);
  m_wndProgress->hide();
  m_controls[IDC_VIEW_LOG] = m_wndProgress->LogButton();
  connect(m_wndProgress->LogButton(), &QPushButton::clicked, this,
          [this] { OnCommand(IDC_VIEW_LOG); });
  m_controls[IDC_UNDO] = m_wndProgress->UndoButton();
  connect(m_wndProgress->UndoButton(), &QPushButton::clicked, this,
          [this] { OnCommand(IDC_UNDO); });
  CreateOptionsButton();
  CreateDryRunButton();
  CreatePreview();
  CreateSplitter();
  SetTabOrder();
  connect(m_treeShell, &CFolderTree::SelectionChanged, this,
          &CShrinkwellDlg::OnFolderTreeItemChanged);
  connect(m_treeShell, &CFolderTree::FolderFollowed, this, &CShrinkwellDlg::OnFolderTreeSelChanged);
  auto* about = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_A), this);
  connect(about, &QShortcut::activated, this, [this] { OnSysCommand(ID_SYS_ABOUT); });
  auto* options = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_O), this);
  connect(options, &QShortcut::activated, this, [this] { OnSysCommand(ID_SYS_OPTIONS); });
}

// The options in view: a button of the bottom row, left of 停止, as wide as its text needs
// and as high as the row's buttons.
void CShrinkwellDlg::CreateOptionsButton() {
  m_btnOptions = new QPushButton(QString::fromUtf8(kOptionsButtonText), this);
  m_btnOptions->setAutoDefault(false);
  m_btnOptions->setToolTip(QStringLiteral("质量、输出格式、输出文件夹、尺寸和文件大小上限等 (Alt+O)"));
  m_btnOptions->resize(std::max(m_btnOptions->sizeHint().width(), m_btnStop->width()),
                       m_btnStop->height());
  m_controls[IDC_OPTIONS] = m_btnOptions;
  connect(m_btnOptions, &QPushButton::clicked, this, [this] { OnCommand(IDC_OPTIONS); });
}

// 试运行 beside 转换: the same run with nothing written, as high as the row's buttons.
void CShrinkwellDlg::CreateDryRunButton() {
  m_btnDryRun = new QPushButton(QStringLiteral("试运行(&D)"), this);
  m_btnDryRun->setAutoDefault(false);
  m_btnDryRun->setToolTip(QStringLiteral("和转换一样处理，列出结果，但不写入任何文件"));
  m_btnDryRun->resize(std::max(m_btnDryRun->sizeHint().width(), m_btnStart->width()),
                      m_btnStart->height());
  m_controls[IDC_DRY_RUN] = m_btnDryRun;
  connect(m_btnDryRun, &QPushButton::clicked, this, [this] { OnCommand(IDC_DRY_RUN); });
}

// Tab goes the way the eye reads the window: the top row left to right (the link sits at
// its right end), the tree, the shared area and the summary's button, then the bottom row
// left to right.
void CShrinkwellDlg::SetTabOrder() {
  const int order[] = {IDC_FOLDER,    IDC_EXTENSIONS,  IDC_SCALE,     IDC_SIDE_THRESHOLD,
                       IDC_SITE_LINK, IDC_FOLDER_TREE, IDC_LOG,       IDC_FILE_LIST,
                       IDC_UNDO,      IDC_VIEW_LOG,  IDC_START,       IDC_DRY_RUN,   IDC_OVERWRITE,
                       IDC_RECURSIVE, IDC_SAVED,     IDC_PREVIEW,     IDC_OPTIONS,   IDC_STOP,
                       IDC_EXIT};
  for (std::size_t i = 1; i < std::size(order); ++i) {
    setTabOrder(GetDlgItem(order[i - 1]), GetDlgItem(order[i]));
  }
}

// The saved-space box stays disabled (nobody types into it), but its figure is the one the
// person looks for: its text keeps the enabled text colour instead of the grey of disabled
// text, which stood at about 2:1 against the box's grey.
void CShrinkwellDlg::KeepSavedReadable() {
  QPalette palette = m_editSaved->palette();
  palette.setColor(QPalette::Disabled, QPalette::Text,
                   palette.color(QPalette::Active, QPalette::Text));
  m_editSaved->setPalette(palette);
}

void CShrinkwellDlg::OnInitDialog() {
  // The tree fills itself with the desktop, the list shows the desktop's contents.
  m_treeShell->Fill();
  m_listShell->ShowFolder(DesktopFolderPath());
  UpdateData(false);
  setWindowIcon(m_hIcon);
  m_settings.m_strFolder = m_treeShell->GetItemPath().toStdString();
  UpdateData(false);
  m_treeShell->LinkFileList(m_listShell);
  m_bLayoutReady = true;
  OnSize();
  m_editExtensions->setFocus();
}

void CShrinkwellDlg::OpenFolder(const QString& path) { m_treeShell->ChooseFolder(path); }

// A folder opened in the file list, followed by the tree.
void CShrinkwellDlg::OnFolderTreeSelChanged() {
  m_settings.m_strFolder = m_treeShell->GetItemPath().toStdString();
  repaint();
  UpdateData(false);
}

// A selection made in the tree itself. Choosing a folder is looking at folders: the file
// list comes back if a run's log was in view.
void CShrinkwellDlg::OnFolderTreeItemChanged() {
  m_settings.m_strFolder = m_treeShell->GetItemPath().toStdString();
  UpdateData(false);
  if (!m_bRunning && !m_lbLog->isHidden()) ShowLogArea(false);
}

void CShrinkwellDlg::ShowLogArea(bool log) {
  m_listShell->setVisible(!log);
  m_lbLog->setVisible(log);
  m_wndProgress->ShowingLog(log);
}

void CShrinkwellDlg::ShowProgressStrip(bool show) {
  m_wndProgress->setVisible(show);
  OnSize();  // the lists give the strip its room (the bar's or the summary's height)
}

// The summary's button: the log of the last run (or refused Start) into view, its first
// failure current; pressed again, the file list. Not during a run, when the log is shown.
void CShrinkwellDlg::OnViewLog() {
  if (m_bRunning) return;
  const bool log = m_lbLog->isHidden();
  ShowLogArea(log);
  if (log) m_lbLog->GoToFirstFailure();
}

// Linux window managers offer no way to grey out the close box of a running window
// without recreating it; a disabled close command makes closeEvent refuse instead.
void CShrinkwellDlg::EnableCloseCommand(bool enable) { m_bCloseEnabled = enable; }

void CShrinkwellDlg::AddLogRows(const QList<CLogRow>& rows) {
  m_lbLog->AddRows(rows);
  if (!rows.isEmpty()) m_strLastLogLine = rows.back().text;
}

void CShrinkwellDlg::MarkFolderFailed(const QString& folder, const QString& reason) {
  m_lbLog->MarkFailedFolder(folder, reason);
}

void CShrinkwellDlg::ShowSavedKB(double savedKB) {
  m_dSavedKB = savedKB;
  m_editSaved->setText(QString::fromStdString(shrinkwell::FormatSavedText(m_dSavedKB)));
}

void CShrinkwellDlg::ShowProgress(const RunProgress& progress) {
  m_lastProgress = progress;
  m_wndProgress->Show(progress, m_runClock.isValid() ? m_runClock.elapsed() / 1000.0 : 0.0);
  setWindowTitle(TitleWithProgress(m_strCaption, progress));
}

// Hand-overs come a few times a second; the window is painted with the next paint event
// rather than at once.
void CShrinkwellDlg::RepaintWindow() { update(); }

// A long run that ends while the person looks elsewhere is announced on the desktop.
void CShrinkwellDlg::NotifyLongRunEnded() {
  constexpr qint64 kLongRunMs = 10'000;
  if (!m_runClock.isValid() || m_runClock.elapsed() < kLongRunMs || isActiveWindow()) return;
  const QLocale chinese(QLocale::Chinese, QLocale::China);
  NotifyDesktop(QStringLiteral("瘦影工坊处理完毕"),
                QStringLiteral("已缩小 %1 张照片（共处理 %2 张），节省 %3 MB。")
                    .arg(chinese.toString(static_cast<qlonglong>(m_lastProgress.done)),
                         chinese.toString(static_cast<qlonglong>(m_lastProgress.handled)),
                         QString::fromStdString(shrinkwell::FormatFixed(m_dSavedKB / 1024.0, 2))));
}

void CShrinkwellDlg::EndRun() {
  m_btnStart->setEnabled(true);
  m_treeShell->setEnabled(true);
  m_btnOptions->setEnabled(true);
  m_btnDryRun->setEnabled(true);
  // The run may have written copies into the folder the list shows.
  if (!m_listShell->Folder().isEmpty()) m_listShell->ShowFolder(m_listShell->Folder());
  ShowLogArea(false);
  // What is left of the run until the next Start: how it went, and its log on request.
  const double seconds = m_runClock.isValid() ? m_runClock.elapsed() / 1000.0 : 0.0;
  const RunEnd end = m_bStopRequested ? RunEnd::kStopped : RunEnd::kFinished;
  if (m_undoCounts) {
    ShowUndoSummary();
  } else {
    const QString dry =
        m_runSettings.m_bDryRun ? QStringLiteral("试运行，未写入任何文件。") : QString();
    m_wndProgress->ShowSummary(dry + SummaryText(m_lastProgress, end, seconds),
                               m_lastProgress.failed > 0);
    OfferUndo();
  }
  ShowProgressStrip(true);
  EnableCloseCommand(true);
  setWindowTitle(m_strCaption);
  if (!m_undoCounts) NotifyLongRunEnded();
  m_undoCounts.reset();
  m_bRunning = false;
  emit RunEnded();
}

}  // namespace shrinkwell::app
