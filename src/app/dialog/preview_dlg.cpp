// The look before the run.
#include "dialog/preview_dlg.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "widgets/compare_view.h"
#include "words/photo_reason.h"
#include "size_text.h"

namespace shrinkwell::app {
namespace {

QString Bytes(qint64 bytes) {
  const QLocale chinese(QLocale::Chinese, QLocale::China);
  if (bytes >= 1024 * 1024) return chinese.toString(bytes / 1048576.0, 'f', 2) + QStringLiteral(" MB");
  return chinese.toString(bytes / 1024.0, 'f', 1) + QStringLiteral(" KB");
}

}  // namespace

CPreviewDlg::CPreviewDlg(QWidget* owner)
    : QDialog(owner),
      m_view(new CCompareView(this)),
      m_sliderDivider(new QSlider(Qt::Horizontal, this)),
      m_labelSummary(new QLabel(this)) {
  setWindowTitle(QStringLiteral("预览"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowMinMaxButtonsHint);
  m_sliderDivider->setObjectName(QStringLiteral("divider"));
  m_sliderDivider->setRange(0, 1000);
  m_sliderDivider->setValue(500);
  m_sliderDivider->setToolTip(QStringLiteral("左边是原图，右边是新图片"));
  connect(m_sliderDivider, &QSlider::valueChanged, this,
          [this](int value) { m_view->SetDivider(value / 1000.0); });
  auto* fit = new QPushButton(QStringLiteral("适合窗口(&F)"), this);
  auto* actual = new QPushButton(QStringLiteral("100%(&1)"), this);
  for (QPushButton* button : {fit, actual}) button->setAutoDefault(false);
  connect(fit, &QPushButton::clicked, m_view, &CCompareView::FitToView);
  connect(actual, &QPushButton::clicked, m_view, &CCompareView::ShowActualSize);
  m_labelSummary->setObjectName(QStringLiteral("summary"));
  m_labelSummary->setWordWrap(true);
  m_labelSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* controls = new QHBoxLayout;
  controls->addWidget(new QLabel(QStringLiteral("原图"), this));
  controls->addWidget(m_sliderDivider, 1);
  controls->addWidget(new QLabel(QStringLiteral("新图片"), this));
  controls->addWidget(fit);
  controls->addWidget(actual);
  auto* column = new QVBoxLayout(this);
  column->addWidget(m_view, 1);
  column->addLayout(controls);
  column->addWidget(m_labelSummary);
  resize(960, 720);
}

void CPreviewDlg::ShowWaiting(const QString& path) {
  setWindowTitle(QStringLiteral("预览 - ") + QFileInfo(path).fileName());
  m_labelSummary->setText(QStringLiteral("正在按当前设置生成新图片…"));
}

void CPreviewDlg::ShowNothing(const QString& why) {
  setWindowTitle(QStringLiteral("预览"));
  m_view->SetImages({}, {});
  m_labelSummary->setText(why);
}

void CPreviewDlg::ShowResult(const PreviewResult& result) {
  setWindowTitle(QStringLiteral("预览 - ") + QFileInfo(result.path).fileName());
  m_view->SetImages(result.original, result.result);
  const shrinkwell::PhotoOutcome& outcome = result.outcome;
  const QString photo = QStringLiteral("原图 %1×%2，%3")
                            .arg(outcome.width)
                            .arg(outcome.height)
                            .arg(Bytes(result.photoBytes));
  if (outcome.status != shrinkwell::PhotoStatus::kDone) {
    QString why = PhotoReasonText(outcome, result.settings);
    if (why.isEmpty()) {
      why = outcome.status == shrinkwell::PhotoStatus::kPassed
                ? QStringLiteral("转换时会跳过这张照片，保持原样。")
                : QStringLiteral("转换时这张照片会失败。");
    }
    m_labelSummary->setText((outcome.width > 0 ? photo + QStringLiteral("。\n") : QString()) + why);
    return;
  }
  const double saving =
      result.photoBytes > 0 ? 100.0 * (result.photoBytes - result.outputBytes) / result.photoBytes
                            : 0.0;
  m_labelSummary->setText(
      photo + QStringLiteral(" → 新图片 %1×%2，%3 字节（%4），节省 %5%").arg(outcome.new_width)
                  .arg(outcome.new_height)
                  .arg(QLocale(QLocale::Chinese, QLocale::China).toString(result.outputBytes))
                  .arg(Bytes(result.outputBytes))
                  .arg(QString::number(saving, 'f', 1)) +
      (outcome.quality > 0 ? QStringLiteral("（质量 %1）").arg(outcome.quality) : QString()) +
      QStringLiteral("。转换时写入的就是这些字节。"));
}

QString CPreviewDlg::Summary() const { return m_labelSummary->text(); }

}  // namespace shrinkwell::app
