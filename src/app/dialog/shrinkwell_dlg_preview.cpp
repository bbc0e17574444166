// CShrinkwellDlg: the look before the run (预览). The preview window shows the photo
// chosen in the file list as the settings of the moment make it, and asks again whenever
// the photo, a field, a check box or the options change; the look is made on the preview
// maker's worker, so the window never waits for it.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "words/field_text.h"
#include "output_choices.h"
#include "widgets/file_list.h"
#include "dialog/preview_dlg.h"
#include "identity/resource_ids.h"
#include "dialog/shrinkwell_dlg.h"

namespace shrinkwell::app {
namespace {

std::u16string_view Utf16(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

}  // namespace

void CShrinkwellDlg::CreatePreview() {
  m_btnPreview = new QPushButton(QStringLiteral("预览(&P)…"), this);
  m_btnPreview->setAutoDefault(false);
  m_btnPreview->setToolTip(QStringLiteral("按当前设置看文件列表中选中的照片会变成什么样、有多大"));
  m_btnPreview->resize(std::max(m_btnPreview->sizeHint().width(), m_btnStop->width()),
                       m_btnStop->height());
  m_controls[IDC_PREVIEW] = m_btnPreview;
  connect(m_btnPreview, &QPushButton::clicked, this, [this] { OnCommand(IDC_PREVIEW); });
  connect(&m_previewMaker, &CPreviewMaker::Made, this, [this](const PreviewResult& result) {
    if (m_dlgPreview != nullptr) m_dlgPreview->ShowResult(result);
  });
  connect(m_listShell, &QTreeWidget::currentItemChanged, this, &CShrinkwellDlg::RequestPreview);
  for (QLineEdit* field : {m_editExtensions, m_editScale, m_editSideThreshold}) {
    connect(field, &QLineEdit::textChanged, this, &CShrinkwellDlg::RequestPreview);
  }
  for (QCheckBox* check : {m_checkOverwrite, m_checkRecursive}) {
    connect(check, &QCheckBox::toggled, this, &CShrinkwellDlg::RequestPreview);
  }
}

void CShrinkwellDlg::OnPreview() {
  if (m_dlgPreview == nullptr) m_dlgPreview = new CPreviewDlg(this);
  m_dlgPreview->show();
  m_dlgPreview->raise();
  RequestPreview();
}

// The settings a Start would take now, read from the fields without a word: a field that
// does not parse keeps the last value committed.
shrinkwell::ShrinkSettings CShrinkwellDlg::PreviewSettings() const {
  shrinkwell::ShrinkSettings settings = m_settings;
  if (const auto scale = ScanScale(Utf16(m_editScale->text()))) settings.m_fScale = *scale;
  if (const auto threshold = ScanThreshold(Utf16(m_editSideThreshold->text()))) {
    settings.m_nSideThreshold = *threshold;
  }
  settings.m_bOverwrite = m_checkOverwrite->isChecked() ? 1 : 0;
  settings.m_bRecursive = m_checkRecursive->isChecked() ? 1 : 0;
  // The rules SettingsForRun applies to the members, applied to this copy.
  shrinkwell::DropIdleChoices(settings);
  if (settings.AsksSides()) settings.m_fScale = static_cast<float>(shrinkwell::kMaxScale);
  if (settings.m_strFolder.empty()) settings.m_strFolder = m_listShell->Folder().toStdString();
  return settings;
}

void CShrinkwellDlg::RequestPreview() {
  if (m_dlgPreview == nullptr || m_dlgPreview->isHidden()) return;
  const QString path = m_listShell->CurrentFilePath();
  if (path.isEmpty()) {
    m_dlgPreview->ShowNothing(QStringLiteral("在文件列表中选一张照片，这里就显示按当前设置缩小后的样子。"));
    return;
  }
  m_dlgPreview->ShowWaiting(path);
  m_previewMaker.Request(path, PreviewSettings());
}

}  // namespace shrinkwell::app
