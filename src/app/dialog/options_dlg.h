// COptionsDlg: the run's choices beyond the six fields of the main dialog: quality or a
// target score, the JPEG scans and chroma, output format, output folder, camera information (and
// its location), the Trash when overwriting, shrinking outputs of earlier runs again, skipping
// results that are not smaller, dropping a Motion Photo's video or an Ultra HDR photo's gain map,
// the sides asked for instead of the scale (a long side, or a box to fit in), a size limit for
// every file, and the two ways between JPEG and JPEG XL (JPEGs kept whole as .jxl, and those .jxl
// files given back). It starts from the values held and changes them only when closed with OK,
// which it refuses while a size field cannot be read; nothing is kept between starts of the
// program.
#pragma once

#include <QDialog>

#include "shrink_settings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace shrinkwell::app {

class COptionsDlg final : public QDialog {
  Q_OBJECT

 public:
  // `settings` gives the values shown. `overwrite` is whether the main dialog's overwrite box
  // is ticked: an overwritten photo keeps its own format and place, so the format and the
  // output folder are unavailable then, and the Trash is available only then.
  COptionsDlg(const shrinkwell::ShrinkSettings& settings, bool overwrite, QWidget* owner);

  // Writes the dialog's choices into the option fields of `settings`; the six fields of the
  // main dialog are left alone.
  void ApplyTo(shrinkwell::ShrinkSettings& settings) const;

  // Closes with OK only when the size fields can be read and ask for one way to size, and the
  // target score can go with the quality.
  void accept() override;

 private:
  void CreateControls();
  void CreateSizeControls();
  void CreateEncodingControls();
  void LayOutControls();
  // The choices that depend on the overwrite box: enabled or not, with the reason.
  void LimitToOverwriting();
  void ShowValues(const shrinkwell::ShrinkSettings& settings);
  void OnBrowse();
  // What is wrong with the size fields or the target score, or "" when nothing is.
  QString SizeFieldsProblem() const;
  // After a size field, the quality or the target changed: the step-down choice enabled only
  // with a limit, and OK only when the fields can be read, the problem said under them.
  void OnSizeFieldsChanged();

  bool m_bOverwrite;
  QSpinBox* m_spinQuality = nullptr;
  QComboBox* m_comboFormat = nullptr;
  QLineEdit* m_editOutputFolder = nullptr;
  QPushButton* m_btnBrowse = nullptr;
  QCheckBox* m_checkKeepMetadata = nullptr;
  QCheckBox* m_checkStripGps = nullptr;
  QCheckBox* m_checkTrash = nullptr;
  QCheckBox* m_checkReshrink = nullptr;
  QCheckBox* m_checkReducedOnly = nullptr;
  QCheckBox* m_checkSkipLarger = nullptr;
  QCheckBox* m_checkDropMotion = nullptr;
  QCheckBox* m_checkDropHdr = nullptr;
  QCheckBox* m_checkDropTrailing = nullptr;
  QCheckBox* m_checkFollowLinks = nullptr;
  QCheckBox* m_checkLosslessJxl = nullptr;
  QCheckBox* m_checkRestoreJpeg = nullptr;
  QComboBox* m_comboEffort = nullptr;
  QSpinBox* m_spinTarget = nullptr;
  QComboBox* m_comboChroma = nullptr;
  QCheckBox* m_checkBaseline = nullptr;
  QSpinBox* m_spinLongSide = nullptr;
  QLineEdit* m_editFit = nullptr;
  QLineEdit* m_editMaxSize = nullptr;
  QCheckBox* m_checkMaxSizeShrink = nullptr;
  QLabel* m_labelSizeProblem = nullptr;
  QPushButton* m_btnOk = nullptr;
};

}  // namespace shrinkwell::app
