// CShrinkwellDlg: the data exchange between the fields and the settings members.
//
// Order of the bindings: folder 1002, extensions 1003, scale 1004, threshold 1005,
// overwrite 1006, recursive 1008. Showing rewrites every field from the members. Committing
// reads the fields in that order and stops at the first one that does not parse: its
// message is shown, it gets the focus with its whole text selected, and the members from it
// on keep their values. While the options ask for the sides instead of the scale, the scale
// field is greyed out and not read.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

#include "identity/app_identity.h"
#include "words/field_text.h"
#include "dialog/message_boxes.h"
#include "dialog/options_dlg.h"
#include "identity/resource_ids.h"
#include "dialog/shrinkwell_dlg.h"

namespace shrinkwell::app {
namespace {

std::u16string_view Utf16(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

}  // namespace

bool CShrinkwellDlg::UpdateData(bool bSaveAndValidate) { return DoDataExchange(bSaveAndValidate); }

void CShrinkwellDlg::FailField(QLineEdit* field, const QString& message) {
  // Field messages carry the program's Chinese name, like every box of the window.
  m_boxes.Show(this, QString::fromUtf8(kBoxCaption), message, BoxButtons::kOk,
               BoxIcon::kExclamation);
  field->setFocus();
  field->selectAll();
}

bool CShrinkwellDlg::DoDataExchange(bool bSaveAndValidate) {
  QLineEdit* folder = m_editFolder;
  QLineEdit* extensions = m_editExtensions;
  QLineEdit* scale = m_editScale;
  QLineEdit* threshold = m_editSideThreshold;
  QCheckBox* overwrite = m_checkOverwrite;
  QCheckBox* recursive = m_checkRecursive;
  ShrinkSettings& s = m_settings;

  if (!bSaveAndValidate) {
    folder->setText(QString::fromStdString(s.m_strFolder));
    // The field is narrower than most paths: the whole path is its tooltip.
    folder->setToolTip(folder->text());
    extensions->setText(QString::fromStdString(s.m_strExtensions));
    scale->setText(QString::fromStdString(FormatScale(s.m_fScale)));
    threshold->setText(QString::fromStdString(FormatThreshold(s.m_nSideThreshold)));
    overwrite->setChecked(s.m_bOverwrite != 0);
    recursive->setChecked(s.m_bRecursive != 0);
    // Like the platform's edit controls, a field shows the beginning of its text.
    for (QLineEdit* field : {folder, extensions, scale, threshold}) field->setCursorPosition(0);
    return true;
  }

  s.m_strFolder = folder->text().toStdString();
  s.m_strExtensions = extensions->text().toStdString();
  if (!s.AsksSides()) {
    const std::optional<float> scaleValue = ScanScale(Utf16(scale->text()));
    if (!scaleValue) {
      FailField(m_editScale, QStringLiteral("请输入一个数字。"));
      return false;
    }
    s.m_fScale = *scaleValue;
  }
  const std::optional<std::int32_t> thresholdValue = ScanThreshold(Utf16(threshold->text()));
  if (!thresholdValue) {
    FailField(m_editSideThreshold, QStringLiteral("请输入一个整数。"));
    return false;
  }
  s.m_nSideThreshold = *thresholdValue;
  s.m_bOverwrite = overwrite->isChecked() ? 1 : 0;
  s.m_bRecursive = recursive->isChecked() ? 1 : 0;
  return true;
}

void CShrinkwellDlg::ShowScaleUse() {
  QLineEdit* scale = m_editScale;
  const bool used = !m_settings.AsksSides();
  scale->setEnabled(used);
  scale->setToolTip(used ? QString()
                         : QStringLiteral("选项中设了长边不超过或放入 宽×高，不使用比例。"));
}

}  // namespace shrinkwell::app
