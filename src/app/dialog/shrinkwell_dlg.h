// CShrinkwellDlg: the program's only window. It owns the settings of a run, the run flags, the
// saved tally and the controls, drives a run on a worker thread, and lays its controls out
// against the window's size.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QIcon>
#include <atomic>
#include <map>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "identity/dialog_units.h"
#include "run/shrink_run.h"
#include "adapter/preview_maker.h"
#include "adapter/run_adapter.h"
#include "shrink_settings.h"
#include "undo/run_undo.h"

class QCheckBox;
class QLineEdit;
class QMimeData;
class QSplitter;
class QPushButton;

namespace shrinkwell::app {

class CFileList;
class CFolderTree;
class CPreviewDlg;
class CMessageBoxes;
class CRunLog;
class CRunProgress;

class CShrinkwellDlg final : public QDialog, private CRunControls {
  Q_OBJECT

 public:
  // `boxes` shows every message box of the dialog and must outlive it. `step` replaces the
  // engine's photo shrink when given. The dialog must not be destroyed during a run.
  explicit CShrinkwellDlg(CMessageBoxes& boxes, shrinkwell::PhotoStep step = {});
  ~CShrinkwellDlg() override;

  // The control with the number `id` (resource_ids.h), or null: for the template and the
  // tests; the dialog's own code reaches its controls through the typed members.
  QWidget* GetDlgItem(int id) const;

  const shrinkwell::ShrinkSettings& Settings() const { return m_settings; }
  // The settings handed to the engine by the last confirmed (or refused) Start.
  const shrinkwell::ShrinkSettings& RunSettings() const { return m_runSettings; }
  double SavedKB() const { return m_dSavedKB; }
  bool IsRunning() const { return m_bRunning.load(); }
  bool IsStopRequested() const { return m_bStopRequested.load(); }
  bool IsCloseEnabled() const { return m_bCloseEnabled; }
  CRunLog* RunLog() const { return m_lbLog; }
  CFolderTree* FolderTree() const { return m_treeShell; }
  CFileList* FileList() const { return m_listShell; }
  // Between the tree and the shared area of the log and the file list.
  QSplitter* Splitter() const { return m_splitter; }
  // The strip under the log and the file list: a run's progress, then its summary.
  CRunProgress* Progress() const { return m_wndProgress; }
  // The preview window, once 预览 has been pressed; else null.
  CPreviewDlg* Preview() const { return m_dlgPreview; }
  CPreviewMaker& PreviewMaker() { return m_previewMaker; }
  // The report a run speaks to, from whatever thread; a caller's reports are taken like the
  // engine's.
  shrinkwell::RunReport& Report() { return m_adapter; }

  // Chooses the folder `path` in the tree as the person would: the list shows it and the
  // folder field names it. Used for the folder given on the command line.
  void OpenFolder(const QString& path);

  // Exchanges fields and members: showing (false) or committing (true). A commit stops at
  // the first field that does not parse, after its message box, and answers false.
  bool UpdateData(bool bSaveAndValidate = true);

  // The window-menu commands; ID_SYS_ABOUT opens the about box, ID_SYS_OPTIONS the options
  // dialog (not during a run).
  void OnSysCommand(int command);

  // Handles the command `id` through the command table; false when no entry has it.
  bool OnCommand(int id);

 signals:
  // The run's worker has put the window back into the idle state.
  void RunEnded();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void reject() override;

 private:
  struct CommandEntry {
    int id;
    void (CShrinkwellDlg::*handler)();
  };
  static std::span<const CommandEntry> CommandTable();

  void CreateControls();
  // The folder a drop brings (a folder, or a single file's folder), or "".
  QString DroppedFolder(const QMimeData* data) const;
  void CreateOptionsButton();
  void CreateSplitter();
  // The smallest window whose bottom row fits side by side, and the first size.
  QSize MinimumSize() const;
  QSize FirstSize() const;
  void LayOutTopRow();
  void CreateDryRunButton();
  void CreatePreview();
  void OnPreview();
  void RequestPreview();
  shrinkwell::ShrinkSettings PreviewSettings() const;
  QWidget* CreateControl(const ControlTemplate& control);
  void OnInitDialog();
  bool DoDataExchange(bool bSaveAndValidate);
  void FailField(QLineEdit* field, const QString& message);
  template <typename Control>
  void TakeControl(int id, Control*& member);

  // Command table handlers.
  void OnStart();
  void OnDryRun();
  void StartRun(bool dryRun);
  void OnOverwriteClicked() {}
  void OnOkCommand() {}
  void OnExit();
  void OnStop();
  void OnCancel();
  void OnHelp();
  void OnOptions();
  void OnViewLog();
  void OnUndo();

  void OnFolderTreeSelChanged();
  void OnFolderTreeItemChanged();
  void OnSize();
  void EnableCloseCommand(bool enable);
  void SetTabOrder();
  void KeepSavedReadable();
  // The scale field is greyed out, with the reason as its tooltip, while the options ask
  // for the sides instead.
  void ShowScaleUse();
  // The shared area shows the log (true) or the file list.
  void ShowLogArea(bool log);
  void ShowProgressStrip(bool show);
  void ShowRefusal();
  void NotifyLongRunEnded();
  shrinkwell::ShrinkSettings SettingsForRun() const;
  void StartWorker();
  static unsigned RunWorker(CShrinkwellDlg* dialog, shrinkwell::ShrinkSettings settings);
  // The undo of the last run (shrinkwell_dlg_undo.cpp): offered after a run with the Trash,
  // done by the worker like a run, its lines in the log and its counts in the strip.
  void OfferUndo();
  void ShowUndoSummary();
  static void UndoWorker(CShrinkwellDlg* dialog, std::vector<shrinkwell::UndoEntry> entries);

  // CRunControls: the operations of a run, on the window thread.
  void AddLogRows(const QList<CLogRow>& rows) override;
  void ShowSavedKB(double savedKB) override;
  void ShowProgress(const RunProgress& progress) override;
  void MarkFolderFailed(const QString& folder, const QString& reason) override;
  void RepaintWindow() override;
  void EndRun() override;

  CMessageBoxes& m_boxes;
  shrinkwell::PhotoStep m_step;
  DialogUnits m_units;
  std::map<int, QWidget*> m_controls;
  // The top row's controls and labels, left to right, with their template places.
  struct TopRowPlace {
    QWidget* control;
    QRect base;
  };
  std::vector<TopRowPlace> m_topRow;
  QSplitter* m_splitter = nullptr;

  QIcon m_hIcon;
  CRunLog* m_lbLog = nullptr;
  shrinkwell::ShrinkSettings m_settings;
  shrinkwell::ShrinkSettings m_runSettings;  // the current or last run's copy
  std::atomic<bool> m_bStopRequested{false};
  std::atomic<bool> m_bRunning{false};
  bool m_bLayoutReady = false;
  double m_dSavedKB = 0.0;
  // The controls the code touches, typed; set once the template's controls exist, each
  // checked to be of its type there.
  QLineEdit* m_editFolder = nullptr;
  QLineEdit* m_editExtensions = nullptr;
  QLineEdit* m_editScale = nullptr;
  QLineEdit* m_editSideThreshold = nullptr;
  QCheckBox* m_checkOverwrite = nullptr;
  QCheckBox* m_checkRecursive = nullptr;
  QPushButton* m_btnStart = nullptr;
  QPushButton* m_btnStop = nullptr;
  QPushButton* m_btnExit = nullptr;
  QPushButton* m_btnOptions = nullptr;  // not in the template
  QPushButton* m_btnDryRun = nullptr;   // not in the template
  QPushButton* m_btnPreview = nullptr;  // not in the template
  CPreviewDlg* m_dlgPreview = nullptr;  // made when first asked for
  CFolderTree* m_treeShell = nullptr;
  CFileList* m_listShell = nullptr;
  CRunProgress* m_wndProgress = nullptr;
  QString m_strLastLogLine;  // the line added last: a refused Start's verdict
  QLineEdit* m_editSaved = nullptr;
  bool m_bCloseEnabled = true;
  QString m_strCaption;
  QElapsedTimer m_runClock;    // since the confirmed Start of the current run
  RunProgress m_lastProgress;  // the counts last shown
  // What the last run wrote, kept while the window is open so that it can be undone.
  std::vector<shrinkwell::UndoEntry> m_runWritten;
  // Set by the undo's worker before its end; the window is the undo's, not a run's.
  std::optional<shrinkwell::UndoCounts> m_undoCounts;

  CRunAdapter m_adapter;
  CPreviewMaker m_previewMaker;
  // Last, so that it is joined before anything the run reaches is destroyed.
  std::jthread m_worker;
};

}  // namespace shrinkwell::app
