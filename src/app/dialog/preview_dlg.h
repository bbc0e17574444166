// CPreviewDlg: the look before the run, a window beside the main one. It shows the photo
// chosen in the file list and what the current settings make of it (CCompareView), with the
// result's sides, its bytes and the saving; the main dialog asks for a new look whenever the
// photo or a setting changes. It writes nothing.
#pragma once

#include <QDialog>

#include "adapter/preview_maker.h"

class QLabel;
class QSlider;

namespace shrinkwell::app {

class CCompareView;

class CPreviewDlg final : public QDialog {
  Q_OBJECT

 public:
  explicit CPreviewDlg(QWidget* owner);

  // A look at `path` is being made.
  void ShowWaiting(const QString& path);
  // The look made; what it says is also Summary().
  void ShowResult(const PreviewResult& result);
  void ShowNothing(const QString& why);

  QString Summary() const;
  CCompareView* View() const { return m_view; }

 private:
  CCompareView* m_view;
  QSlider* m_sliderDivider;
  QLabel* m_labelSummary;
};

}  // namespace shrinkwell::app
