// The options dialog.
#include "dialog/options_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <tuple>

#include "words/conflict_text.h"
#include "words/field_text.h"
#include "dialog/folder_picker.h"
#include "output_quality.h"

namespace shrinkwell::app {
namespace {

using shrinkwell::ChromaChoice;
using shrinkwell::EncodeEffort;
using shrinkwell::OutputFormat;

// Combo-box rows, in the order of the enumerations' values.
constexpr OutputFormat kFormats[] = {OutputFormat::kJpeg, OutputFormat::kWebp, OutputFormat::kAvif,
                                     OutputFormat::kJxl};
constexpr EncodeEffort kEfforts[] = {EncodeEffort::kDefault, EncodeEffort::kMax};
constexpr ChromaChoice kChromas[] = {ChromaChoice::k420, ChromaChoice::k444, ChromaChoice::kKeep};

template <typename Value, std::size_t N>
int IndexOf(const Value (&values)[N], Value value) {
  for (std::size_t i = 0; i < N; ++i) {
    if (values[i] == value) return static_cast<int>(i);
  }
  return 0;
}

// A typed folder that is not absolute is taken from the home folder; "~" is the home folder.
std::string AbsoluteFolder(const QString& typed) {
  QString text = typed.trimmed();
  if (text.isEmpty()) return {};
  if (text == u'~' || text.startsWith(QStringLiteral("~/"))) text = QDir::homePath() + text.mid(1);
  return QDir::cleanPath(QDir::home().absoluteFilePath(text)).toStdString();
}

// A box whose 0 stands for a default or for "not asked", shown as a text. A step up from it
// goes to `first`, where a person would start, not to 1: for the quality the value its
// default stands for, JPEG's 75, rather than the worst quality there is. A step down from
// `lowest`, the least value that can be asked, goes back to 0.
class CFromDefaultSpinBox final : public QSpinBox {
 public:
  CFromDefaultSpinBox(int first, QWidget* owner, int lowest = 1)
      : QSpinBox(owner), m_nFirst(first), m_nLowest(lowest) {}

  void stepBy(int steps) override {
    if (value() == minimum() && steps > 0) {
      setValue(m_nFirst);
      selectAll();
      return;
    }
    if (steps < 0 && value() > minimum() && value() + steps < m_nLowest) {
      setValue(minimum());
      return;
    }
    QSpinBox::stepBy(steps);
  }

 private:
  int m_nFirst;
  int m_nLowest;
};

// A target score a step up from "not asked" starts at: high quality.
constexpr int kFirstTargetScore = 70;

// A long side a step up from "not asked" starts at: the long side of a full-HD screen.
constexpr int kFirstLongSide = 1920;
// The largest side a JPEG can have; a longer side asked for would pass every photo.
constexpr int kMaxLongSide = 65535;

// A field's text as the size readers take it.
std::string FieldText(const QLineEdit* field) { return field->text().trimmed().toStdString(); }

}  // namespace

COptionsDlg::COptionsDlg(const shrinkwell::ShrinkSettings& settings, bool overwrite, QWidget* owner)
    : QDialog(owner), m_bOverwrite(overwrite) {
  setWindowTitle(QStringLiteral("选项"));
  CreateControls();
  LayOutControls();
  LimitToOverwriting();
  ShowValues(settings);
}

void COptionsDlg::CreateControls() {
  m_spinQuality = new CFromDefaultSpinBox(shrinkwell::kJpegQuality, this);
  m_spinQuality->setObjectName(QStringLiteral("quality"));
  m_spinQuality->setRange(0, 100);
  // 0: each format's own default, which for JPEG is 75.
  m_spinQuality->setSpecialValueText(QStringLiteral("默认（JPEG 为 75）"));
  m_comboFormat = new QComboBox(this);
  m_comboFormat->setObjectName(QStringLiteral("format"));
  m_comboFormat->addItems({QStringLiteral("JPEG"), QStringLiteral("WebP"), QStringLiteral("AVIF"),
                           QStringLiteral("JPEG XL")});
  m_editOutputFolder = new QLineEdit(this);
  m_editOutputFolder->setObjectName(QStringLiteral("outputFolder"));
  m_editOutputFolder->setPlaceholderText(QStringLiteral("空：新图片放在照片旁边"));
  // Room for the hint and for a folder path of some length.
  m_editOutputFolder->setMinimumWidth(
      m_editOutputFolder->fontMetrics().horizontalAdvance(m_editOutputFolder->placeholderText()) *
      3 / 2);
  m_btnBrowse = new QPushButton(QStringLiteral("浏览..."), this);
  m_btnBrowse->setObjectName(QStringLiteral("browse"));
  // Not ticked, a photo that is not reduced goes into the output folder as it is.
  m_checkReducedOnly = new QCheckBox(QStringLiteral("输出文件夹只放入缩小的照片"), this);
  m_checkReducedOnly->setObjectName(QStringLiteral("reducedOnly"));
  m_checkReducedOnly->setToolTip(
      QStringLiteral("不勾选时，未缩小的照片（小于最小宽高，或已在所选尺寸以内）也原样放入输出文件夹。"));
  m_checkKeepMetadata = new QCheckBox(QStringLiteral("保留照相机信息"), this);
  m_checkKeepMetadata->setObjectName(QStringLiteral("keepMetadata"));
  m_checkStripGps = new QCheckBox(QStringLiteral("去掉拍摄地点"), this);
  m_checkStripGps->setObjectName(QStringLiteral("stripGps"));
  m_checkTrash = new QCheckBox(QStringLiteral("覆盖时把原来文件移到回收站"), this);
  m_checkTrash->setObjectName(QStringLiteral("trash"));
  m_checkReshrink = new QCheckBox(QStringLiteral("再次缩小以前生成的图片"), this);
  m_checkReshrink->setObjectName(QStringLiteral("reshrink"));
  m_checkSkipLarger = new QCheckBox(QStringLiteral("新图片不比原来小时不保存"), this);
  m_checkSkipLarger->setObjectName(QStringLiteral("skipLarger"));
  // Not ticked, such a part goes into the new image, or the photo stays as it is where the
  // output format has no room for it.
  m_checkDropMotion = new QCheckBox(QStringLiteral("去掉动态照片的视频"), this);
  m_checkDropMotion->setObjectName(QStringLiteral("dropMotion"));
  m_checkDropMotion->setToolTip(
      QStringLiteral("不勾选时视频随新图片保留；输出格式放不下视频时，照片保持原样，"
                     "日志中说明原因。"));
  m_checkDropHdr = new QCheckBox(QStringLiteral("去掉 HDR 增益图"), this);
  m_checkDropHdr->setObjectName(QStringLiteral("dropHdr"));
  m_checkDropHdr->setToolTip(
      QStringLiteral("去掉后新图片按普通（SDR）照片显示。不勾选时增益图随新图片保留；"
                     "输出格式放不下增益图时，照片保持原样，日志中说明原因。"));
  m_checkDropTrailing = new QCheckBox(QStringLiteral("去掉图像之后无法识别的数据"), this);
  m_checkDropTrailing->setObjectName(QStringLiteral("dropTrailing"));
  m_checkDropTrailing->setToolTip(
      QStringLiteral("JPEG 图像数据之后附有本程序不认识的数据时，不勾选则照片保持原样，"
                     "日志中说明原因；勾选后去掉这些数据再缩小。零星几个字节总是当作填充去掉。"));
  m_checkLosslessJxl = new QCheckBox(QStringLiteral("JPEG 无损转为 JPEG XL（不缩放）"), this);
  m_checkLosslessJxl->setObjectName(QStringLiteral("losslessJxl"));
  m_checkLosslessJxl->setToolTip(
      QStringLiteral("每张 JPEG 存成保留其全部字节的 .jxl 文件（约小五分之一），先在内存中还原"
                     "并与原图逐字节比对，相同才写入；覆盖时 .jxl 取代原图。缩放比例须为 1.0，"
                     "不能设尺寸、质量或输出格式。djxl 可还原原来的 JPEG。"));
  m_checkRestoreJpeg = new QCheckBox(QStringLiteral("JPEG XL 还原为原来的 JPEG"), this);
  m_checkRestoreJpeg->setObjectName(QStringLiteral("restoreJpeg"));
  m_checkRestoreJpeg->setToolTip(
      QStringLiteral("把本程序无损转成的 .jxl 文件还原为原来的 JPEG，逐字节相同，时间也还原："
                     "“文件名.jxl”还原为“文件名.jpg”，“照片.jpg.jxl”还原为“照片.jpg”。JPEG "
                     "写入磁盘后才删除 .jxl；同名的其他文件不会被替换，其他 JPEG XL 文件不处理。"
                     "只处理 .jxl 文件，不使用扩展名；缩放比例须为 1.0，不能覆盖原来文件，"
                     "也不能设其他输出选项。"));
  m_checkFollowLinks = new QCheckBox(QStringLiteral("跟随符号链接"), this);
  m_checkFollowLinks->setObjectName(QStringLiteral("followLinks"));
  m_checkFollowLinks->setToolTip(
      QStringLiteral("不勾选时，指向文件夹或照片的符号链接不处理，日志中说明；勾选后链接指向"
                     "哪里就处理到哪里（回收站除外），别人能写入的文件夹请不要勾选。"));
  m_comboEffort = new QComboBox(this);
  m_comboEffort->setObjectName(QStringLiteral("effort"));
  m_comboEffort->addItems({QStringLiteral("默认"), QStringLiteral("最大（更慢，文件更小）")});
  CreateEncodingControls();
  CreateSizeControls();
}

// The target score instead of one quality for every photo, and the JPEG scans and chroma.
void COptionsDlg::CreateEncodingControls() {
  m_spinTarget = new CFromDefaultSpinBox(kFirstTargetScore, this, shrinkwell::kMinTargetScore);
  m_spinTarget->setObjectName(QStringLiteral("target"));
  m_spinTarget->setRange(0, 100);
  m_spinTarget->setSpecialValueText(QStringLiteral("不设（每张照片用同一质量）"));
  m_spinTarget->setToolTip(
      QStringLiteral("每张照片用新图片 SSIMULACRA2 分数不低于这个值的最低质量（%1 到 100；90："
                     "看不出差别，70：高，50：中）。不能和质量同时设；设了文件大小上限时以上限"
                     "为准。")
          .arg(shrinkwell::kMinTargetScore));
  m_comboChroma = new QComboBox(this);
  m_comboChroma->setObjectName(QStringLiteral("chroma"));
  m_comboChroma->addItems({QStringLiteral("4:2:0（默认）"),
                           QStringLiteral("4:4:4（适合图画和文字）"),
                           QStringLiteral("与照片相同")});
  m_comboChroma->setToolTip(
      QStringLiteral("JPEG 新图片的颜色分辨率：宽高各减半（4:2:0），完整（4:4:4），或与照片"
                     "相同（照片是 4:4:4 的 JPEG 时为 4:4:4，否则 4:2:0）。"));
  m_checkBaseline = new QCheckBox(QStringLiteral("JPEG 不用渐进式（基线）"), this);
  m_checkBaseline->setObjectName(QStringLiteral("baseline"));
  m_checkBaseline->setToolTip(
      QStringLiteral("不勾选时 JPEG 新图片是渐进式的；勾选后只有一遍扫描，"
                     "只认基线 JPEG 的电视和播放器也能显示。"));
}

// The sides asked for instead of the main dialog's scale, and the size limit.
void COptionsDlg::CreateSizeControls() {
  const QString noScale = QStringLiteral(
      "设了它，主窗口的比例不使用；照片的最大宽/高仍要大于主窗口"
      "所设的值才处理，那里写 0 时，凡是大于所设尺寸的照片都处理。");
  m_spinLongSide = new CFromDefaultSpinBox(kFirstLongSide, this);
  m_spinLongSide->setObjectName(QStringLiteral("longSide"));
  m_spinLongSide->setRange(0, kMaxLongSide);
  m_spinLongSide->setSuffix(QStringLiteral(" px"));
  m_spinLongSide->setSpecialValueText(QStringLiteral("不设（按比例缩放）"));
  m_spinLongSide->setToolTip(
      QStringLiteral("新图片的长边不超过这个像素数，保持宽高比例，不放大。") + noScale);
  m_editFit = new QLineEdit(this);
  m_editFit->setObjectName(QStringLiteral("fit"));
  m_editFit->setPlaceholderText(QStringLiteral("空：按比例缩放（例如 1920x1080）"));
  m_editFit->setToolTip(QStringLiteral("新图片放入这个宽×高以内，保持宽高比例，不放大。") +
                        noScale);
  m_editMaxSize = new QLineEdit(this);
  m_editMaxSize->setObjectName(QStringLiteral("maxSize"));
  m_editMaxSize->setPlaceholderText(QStringLiteral("空：不限大小（例如 500K、2M）"));
  m_editMaxSize->setToolTip(
      QStringLiteral("每个新图片不超过这个大小，K、M 按 1024 计。质量从原本会用的质量（默认或上面"
                     "设的质量）往下找，最低到 %1，所以新图片不会比不设上限时大；质量 %1 仍超出时，"
                     "照片保持原样。")
          .arg(shrinkwell::kMinLimitQuality));
  m_checkMaxSizeShrink = new QCheckBox(QStringLiteral("达不到上限时允许缩小尺寸"), this);
  m_checkMaxSizeShrink->setObjectName(QStringLiteral("maxSizeShrink"));
  m_checkMaxSizeShrink->setToolTip(
      QStringLiteral("质量 %1 仍超出上限时，宽和高每次缩小到 %2 倍，直到放得下；边长不小于 %3 "
                     "像素。只在设了文件大小上限时使用。")
          .arg(shrinkwell::kMinLimitQuality)
          .arg(shrinkwell::kLimitShrinkStep)
          .arg(shrinkwell::kMinLimitSide));
  m_labelSizeProblem = new QLabel(this);
  m_labelSizeProblem->setObjectName(QStringLiteral("sizeProblem"));
  m_labelSizeProblem->setStyleSheet(QStringLiteral("QLabel { color: #a00000; }"));
  m_labelSizeProblem->setWordWrap(true);
  m_labelSizeProblem->hide();
}

void COptionsDlg::LayOutControls() {
  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(m_editOutputFolder, 1);
  folderRow->addWidget(m_btnBrowse);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("JPEG/WebP/AVIF 质量"), m_spinQuality);
  form->addRow(QStringLiteral("输出格式"), m_comboFormat);
  form->addRow(QStringLiteral("输出文件夹"), folderRow);
  form->addRow(QString(), m_checkReducedOnly);
  form->addRow(QStringLiteral("目标画质 (SSIMULACRA2)"), m_spinTarget);
  form->addRow(QStringLiteral("JPEG 压缩力度"), m_comboEffort);
  form->addRow(QStringLiteral("JPEG 色度"), m_comboChroma);
  form->addRow(QString(), m_checkBaseline);
  form->addRow(QStringLiteral("长边不超过"), m_spinLongSide);
  form->addRow(QStringLiteral("放入 宽×高"), m_editFit);
  form->addRow(QStringLiteral("文件大小上限"), m_editMaxSize);
  form->addRow(QString(), m_checkMaxSizeShrink);
  auto* gpsRow = new QHBoxLayout;
  gpsRow->addSpacing(20);
  gpsRow->addWidget(m_checkStripGps);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(m_labelSizeProblem);
  layout->addWidget(m_checkKeepMetadata);
  layout->addLayout(gpsRow);
  layout->addWidget(m_checkTrash);
  layout->addWidget(m_checkReshrink);
  layout->addWidget(m_checkSkipLarger);
  layout->addWidget(m_checkDropMotion);
  layout->addWidget(m_checkDropHdr);
  layout->addWidget(m_checkDropTrailing);
  layout->addWidget(m_checkLosslessJxl);
  layout->addWidget(m_checkRestoreJpeg);
  layout->addWidget(m_checkFollowLinks);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  m_btnOk = buttons->button(QDialogButtonBox::Ok);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(m_btnBrowse, &QPushButton::clicked, this, &COptionsDlg::OnBrowse);
  // The location can go from what is kept: the metadata carried over, or the JPEG kept whole.
  const auto strip_gps_enabled = [this] {
    m_checkStripGps->setEnabled(m_checkKeepMetadata->isChecked() || m_checkLosslessJxl->isChecked());
  };
  connect(m_checkKeepMetadata, &QCheckBox::toggled, this, strip_gps_enabled);
  connect(m_checkLosslessJxl, &QCheckBox::toggled, this, strip_gps_enabled);
  connect(m_editMaxSize, &QLineEdit::textChanged, this, &COptionsDlg::OnSizeFieldsChanged);
  connect(m_editFit, &QLineEdit::textChanged, this, &COptionsDlg::OnSizeFieldsChanged);
  connect(m_spinLongSide, &QSpinBox::valueChanged, this, &COptionsDlg::OnSizeFieldsChanged);
  connect(m_spinTarget, &QSpinBox::valueChanged, this, &COptionsDlg::OnSizeFieldsChanged);
  connect(m_spinQuality, &QSpinBox::valueChanged, this, &COptionsDlg::OnSizeFieldsChanged);
}

void COptionsDlg::LimitToOverwriting() {
  // Over the photo the photo keeps its format and place; the Trash is for overwriting only.
  const QString overwriteOnly = QStringLiteral("只在勾选“覆盖原来文件”时使用");
  const QString notWithOverwrite = QStringLiteral("勾选“覆盖原来文件”时照片保持原来的格式和位置");
  for (QWidget* control :
       {static_cast<QWidget*>(m_comboFormat), static_cast<QWidget*>(m_editOutputFolder),
        static_cast<QWidget*>(m_btnBrowse), static_cast<QWidget*>(m_checkReducedOnly)}) {
    control->setEnabled(!m_bOverwrite);
    if (m_bOverwrite) control->setToolTip(notWithOverwrite);
  }
  m_checkTrash->setEnabled(m_bOverwrite);
  m_checkTrash->setToolTip(overwriteOnly);
}

void COptionsDlg::ShowValues(const shrinkwell::ShrinkSettings& settings) {
  m_spinQuality->setValue(settings.m_nQuality);
  m_comboFormat->setCurrentIndex(IndexOf(kFormats, settings.m_eFormat));
  m_editOutputFolder->setText(QString::fromStdString(settings.m_strOutputFolder));
  m_checkKeepMetadata->setChecked(settings.m_bKeepMetadata);
  m_checkStripGps->setChecked(settings.m_bStripGps);
  m_checkLosslessJxl->setChecked(settings.m_bLosslessJxl);
  m_checkRestoreJpeg->setChecked(settings.m_bRestoreJpeg);
  m_checkStripGps->setEnabled(settings.m_bKeepMetadata || settings.m_bLosslessJxl);
  m_checkTrash->setChecked(settings.m_bTrash);
  m_checkReshrink->setChecked(settings.m_bReshrink);
  m_checkReducedOnly->setChecked(settings.m_bReducedOnly);
  m_checkSkipLarger->setChecked(settings.m_bSkipLarger);
  m_checkDropMotion->setChecked(settings.m_bDropMotion);
  m_checkDropHdr->setChecked(settings.m_bDropHdr);
  m_checkDropTrailing->setChecked(settings.m_bDropTrailing);
  m_checkFollowLinks->setChecked(settings.m_bFollowLinks);
  m_comboEffort->setCurrentIndex(IndexOf(kEfforts, settings.m_eEffort));
  m_spinTarget->setValue(settings.m_nTargetScore);
  m_comboChroma->setCurrentIndex(IndexOf(kChromas, settings.m_eChroma));
  m_checkBaseline->setChecked(!settings.m_bProgressive);
  m_spinLongSide->setValue(settings.m_nLongSide);
  m_editFit->setText(
      settings.m_nFitWidth > 0 && settings.m_nFitHeight > 0
          ? QStringLiteral("%1x%2").arg(settings.m_nFitWidth).arg(settings.m_nFitHeight)
          : QString());
  m_editMaxSize->setText(settings.m_nMaxBytes > 0
                             ? QString::fromStdString(FormatByteSize(settings.m_nMaxBytes))
                             : QString());
  m_checkMaxSizeShrink->setChecked(settings.m_bMaxSizeShrink);
  OnSizeFieldsChanged();
}

void COptionsDlg::ApplyTo(shrinkwell::ShrinkSettings& settings) const {
  settings.m_nQuality = m_spinQuality->value();
  settings.m_eFormat = kFormats[m_comboFormat->currentIndex()];
  settings.m_strOutputFolder = AbsoluteFolder(m_editOutputFolder->text());
  settings.m_bKeepMetadata = m_checkKeepMetadata->isChecked();
  // Greyed-out boxes keep their state here; the run lets them go (DropIdleChoices).
  settings.m_bStripGps = m_checkStripGps->isChecked();
  settings.m_bTrash = m_checkTrash->isChecked();
  settings.m_bReshrink = m_checkReshrink->isChecked();
  settings.m_bReducedOnly = m_checkReducedOnly->isChecked();
  settings.m_bSkipLarger = m_checkSkipLarger->isChecked();
  settings.m_bDropMotion = m_checkDropMotion->isChecked();
  settings.m_bDropHdr = m_checkDropHdr->isChecked();
  settings.m_bDropTrailing = m_checkDropTrailing->isChecked();
  settings.m_bFollowLinks = m_checkFollowLinks->isChecked();
  settings.m_bLosslessJxl = m_checkLosslessJxl->isChecked();
  settings.m_bRestoreJpeg = m_checkRestoreJpeg->isChecked();
  settings.m_eEffort = kEfforts[m_comboEffort->currentIndex()];
  settings.m_nTargetScore = m_spinTarget->value();
  settings.m_eChroma = kChromas[m_comboChroma->currentIndex()];
  settings.m_bProgressive = !m_checkBaseline->isChecked();
  // Fields that cannot be read ask for nothing; accept() lets no such dialog close with OK.
  settings.m_nLongSide = m_spinLongSide->value();
  const auto box = ParseSidesBox(FieldText(m_editFit));
  settings.m_nFitWidth = box ? box->first : 0;
  settings.m_nFitHeight = box ? box->second : 0;
  settings.m_nMaxBytes = ParseByteSize(FieldText(m_editMaxSize)).value_or(0);
  settings.m_bMaxSizeShrink = m_checkMaxSizeShrink->isChecked();
}

void COptionsDlg::accept() {
  if (!SizeFieldsProblem().isEmpty()) return;
  QDialog::accept();
}

QString COptionsDlg::SizeFieldsProblem() const {
  const std::string fit = FieldText(m_editFit);
  if (!fit.empty() && !ParseSidesBox(fit)) {
    return QStringLiteral("放入 宽×高 请写成 1920x1080 这样的两个正整数，或者空着。");
  }
  // What the sizes, and the target with the quality, ask for together, the engine judges.
  shrinkwell::ShrinkSettings sizes;
  sizes.m_nLongSide = m_spinLongSide->value();
  sizes.m_nTargetScore = m_spinTarget->value();
  sizes.m_nQuality = m_spinQuality->value();
  if (const auto box = ParseSidesBox(fit)) std::tie(sizes.m_nFitWidth, sizes.m_nFitHeight) = *box;
  if (const auto conflict = shrinkwell::CheckOutputChoices(sizes)) return ConflictText(*conflict);
  const std::string size = FieldText(m_editMaxSize);
  if (!size.empty() && ParseByteSize(size).value_or(0) == 0) {
    return QStringLiteral(
        "文件大小上限请写成大于 0 的字节数，或带 K、M 的数（例如 500K、1.5M），"
        "或者空着。");
  }
  return {};
}

void COptionsDlg::OnSizeFieldsChanged() {
  m_checkMaxSizeShrink->setEnabled(ParseByteSize(FieldText(m_editMaxSize)).value_or(0) > 0);
  const QString problem = SizeFieldsProblem();
  m_labelSizeProblem->setText(problem);
  m_labelSizeProblem->setVisible(!problem.isEmpty());
  m_btnOk->setEnabled(problem.isEmpty());
}

void COptionsDlg::OnBrowse() {
  const QString start =
      m_editOutputFolder->text().isEmpty() ? QDir::homePath() : m_editOutputFolder->text();
  const QString folder =
      CFolderPicker::Choose(this, QStringLiteral("选择输出文件夹"), start);
  if (!folder.isEmpty()) m_editOutputFolder->setText(QDir::cleanPath(folder));
}

}  // namespace shrinkwell::app
