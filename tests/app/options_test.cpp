// The options dialog: its choices reach the settings a run hands to the engine, the choices
// that cannot go with overwriting are unavailable or refused, size fields that cannot be
// read keep the dialog open, the scale is not used while the sides are asked for, and the
// confirmation names the loss of the camera information only when it is lost, and the
// sizes only when they are chosen.
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include "words/conflict_text.h"
#include "fake_message_boxes.h"
#include "widgets/folder_tree.h"
#include "dialog/options_dlg.h"
#include "photo/photo_location.h"
#include "identity/resource_ids.h"
#include "dialog/shrinkwell_dlg.h"

using namespace shrinkwell::app;
using shrinkwell::app::testing::CFakeMessageBoxes;

namespace {

// The option fields of `s` as one comparable text; the sizes only where they ask for
// something.
QString OptionsOf(const shrinkwell::ShrinkSettings& s) {
  const char* formats[] = {"jpeg", "webp", "avif"};
  QString sizes;
  if (s.m_nLongSide != 0) sizes += QStringLiteral(" long=%1").arg(s.m_nLongSide);
  if (s.m_nFitWidth != 0 || s.m_nFitHeight != 0) {
    sizes += QStringLiteral(" fit=%1x%2").arg(s.m_nFitWidth).arg(s.m_nFitHeight);
  }
  if (s.m_nMaxBytes != 0) sizes += QStringLiteral(" max=%1").arg(s.m_nMaxBytes);
  if (s.m_bMaxSizeShrink) sizes += QStringLiteral(" shrink=1");
  if (s.m_bFollowLinks) sizes += QStringLiteral(" links=1");
  if (s.m_bDropTrailing) sizes += QStringLiteral(" trailing=1");
  if (s.m_nTargetScore != 0) sizes += QStringLiteral(" target=%1").arg(s.m_nTargetScore);
  if (s.m_bLosslessJxl) sizes += QStringLiteral(" lossless=1");
  if (s.m_bRestoreJpeg) sizes += QStringLiteral(" restore=1");
  if (!s.m_bProgressive) sizes += QStringLiteral(" baseline=1");
  const char* chromas[] = {"420", "444", "keep"};
  if (s.m_eChroma != shrinkwell::ChromaChoice::k420) {
    sizes += QStringLiteral(" chroma=%1").arg(chromas[static_cast<int>(s.m_eChroma)]);
  }
  return QStringLiteral(
             "quality=%1 format=%2 effort=%3 out=%4 keep=%5 gps=%6 trash=%7 "
             "reshrink=%8 skip=%9 motion=%10 hdr=%11")
             .arg(s.m_nQuality)
             .arg(formats[static_cast<int>(s.m_eFormat)])
             .arg(s.m_eEffort == shrinkwell::EncodeEffort::kMax ? "max" : "default")
             .arg(QString::fromStdString(s.m_strOutputFolder))
             .arg(s.m_bKeepMetadata)
             .arg(s.m_bStripGps)
             .arg(s.m_bTrash)
             .arg(s.m_bReshrink)
             .arg(s.m_bSkipLarger)
             .arg(s.m_bDropMotion)
             .arg(s.m_bDropHdr) +
         sizes;
}

const QString kDefaults =
    "quality=0 format=jpeg effort=default out= keep=0 gps=0 trash=0 reshrink=0 skip=0 "
    "motion=0 hdr=0";

// Sets the dialog's controls from "name=value" items: spin boxes take a number, combo
// boxes a row, check boxes 1 or 0, fields a text.
void SetControls(QDialog* dialog, const QStringList& choices) {
  for (const QString& choice : choices) {
    const QString name = choice.section(u'=', 0, 0);
    const QString value = choice.section(u'=', 1);
    QWidget* control = dialog->findChild<QWidget*>(name);
    QVERIFY2(control != nullptr, qPrintable(name));
    if (auto* spin = qobject_cast<QSpinBox*>(control)) spin->setValue(value.toInt());
    if (auto* combo = qobject_cast<QComboBox*>(control)) combo->setCurrentIndex(value.toInt());
    if (auto* check = qobject_cast<QCheckBox*>(control)) check->setChecked(value == "1");
    if (auto* field = qobject_cast<QLineEdit*>(control)) field->setText(value);
  }
}

// Opens the options dialog with Alt+O and, while it is open, sets `choices` and closes it
// with OK (or Cancel). Answers the names of the controls that were enabled.
QStringList ChooseOptions(CShrinkwellDlg& dlg, const QStringList& choices, bool ok = true) {
  QStringList enabled;
  QTimer::singleShot(0, &dlg, [&] {
    auto* options = qobject_cast<COptionsDlg*>(QApplication::activeModalWidget());
    if (options == nullptr) return;
    for (const QWidget* control : options->findChildren<QWidget*>()) {
      if (!control->objectName().isEmpty() && !control->objectName().startsWith("qt_") &&
          control->isEnabled()) {
        enabled << control->objectName();
      }
    }
    SetControls(options, choices);
    ok ? options->accept() : options->reject();
  });
  QTest::keyClick(&dlg, Qt::Key_O, Qt::AltModifier);
  enabled.sort();
  return enabled;
}

}  // namespace

class OptionsTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir m_dir;

  // A dialog on a folder with one file; its run passes every photo by.
  void Prepare(CShrinkwellDlg& dlg, bool overwrite) {
    QFile photo(QDir(m_dir.path()).filePath("a.jpg"));
    QVERIFY(photo.open(QIODevice::WriteOnly));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.FolderTree()->SelectFolder(m_dir.path());
    qobject_cast<QCheckBox*>(dlg.GetDlgItem(IDC_OVERWRITE))->setChecked(overwrite);
  }

  static shrinkwell::PhotoStep PassingStep() {
    return [](const shrinkwell::PhotoLocation& photo) {
      shrinkwell::PhotoOutcome outcome;
      outcome.status = shrinkwell::PhotoStatus::kPassed;
      outcome.path = photo.path;
      return outcome;
    };
  }

 private slots:
  void choicesReachTheRunsSettings_data() {
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("overwriteAtStart");
    QTest::newRow("untouched") << false << QStringList{} << true << kDefaults << false;
    QTest::newRow("quality") << false << QStringList{"quality=40"} << true
                             << "quality=40 format=jpeg effort=default out= keep=0 gps=0 "
                                "trash=0 reshrink=0 skip=0 motion=0 hdr=0"
                             << false;
    QTest::newRow("WebP into a folder")
        << false << QStringList{"format=1", "outputFolder=/tmp/small"} << true
        << "quality=0 format=webp effort=default out=/tmp/small keep=0 gps=0 trash=0 "
           "reshrink=0 skip=0 motion=0 hdr=0"
        << false;
    QTest::newRow("AVIF, most effort") << false << QStringList{"format=2", "effort=1"} << true
                                       << "quality=0 format=avif effort=max out= keep=0 gps=0 "
                                          "trash=0 reshrink=0 skip=0 motion=0 hdr=0"
                                       << false;
    QTest::newRow("camera information without the location")
        << false << QStringList{"keepMetadata=1", "stripGps=1"} << true
        << "quality=0 format=jpeg effort=default out= keep=1 gps=1 trash=0 reshrink=0 skip=0 "
           "motion=0 hdr=0"
        << false;
    QTest::newRow("location alone is not dropped")
        << false << QStringList{"stripGps=1"} << true << kDefaults << false;
    QTest::newRow("again, not larger") << false << QStringList{"reshrink=1", "skipLarger=1"} << true
                                       << "quality=0 format=jpeg effort=default out= keep=0 gps=0 "
                                          "trash=0 reshrink=1 skip=1 motion=0 hdr=0"
                                       << false;
    QTest::newRow("phone photos' video and gain map dropped")
        << false << QStringList{"dropMotion=1", "dropHdr=1"} << true
        << "quality=0 format=jpeg effort=default out= keep=0 gps=0 trash=0 reshrink=0 skip=0 "
           "motion=1 hdr=1"
        << false;
    QTest::newRow("gain map alone dropped")
        << true << QStringList{"dropHdr=1"} << true
        << "quality=0 format=jpeg effort=default out= keep=0 gps=0 trash=0 reshrink=0 skip=0 "
           "motion=0 hdr=1"
        << true;
    QTest::newRow("unknown data after the picture dropped")
        << false << QStringList{"dropTrailing=1"} << true << kDefaults + " trailing=1" << false;
    QTest::newRow("links followed") << false << QStringList{"followLinks=1"} << true
                                    << kDefaults + " links=1" << false;
    QTest::newRow("long side") << false << QStringList{"longSide=1600"} << true
                               << kDefaults + " long=1600" << false;
    QTest::newRow("JPEGs kept whole as JPEG XL")
        << false << QStringList{"losslessJxl=1"} << true << kDefaults + " lossless=1" << false;
    QTest::newRow("JPEG XL given back as JPEG")
        << false << QStringList{"restoreJpeg=1"} << true << kDefaults + " restore=1" << false;
    QTest::newRow("target score") << false << QStringList{"target=85"} << true
                                  << kDefaults + " target=85" << false;
    QTest::newRow("baseline JPEG, whole chroma")
        << true << QStringList{"baseline=1", "chroma=1"} << true
        << kDefaults + " baseline=1 chroma=444" << true;
    QTest::newRow("chroma as the photo has it")
        << false << QStringList{"chroma=2"} << true << kDefaults + " chroma=keep" << false;
    QTest::newRow("box to fit in")
        << true << QStringList{"fit=1920×1080"} << true << kDefaults + " fit=1920x1080" << true;
    QTest::newRow("size limit, the sides may step down")
        << false << QStringList{"maxSize=1.5M", "maxSizeShrink=1"} << true
        << kDefaults + " max=1572864 shrink=1" << false;
    QTest::newRow("stepping down without a limit")
        << false << QStringList{"maxSizeShrink=1"} << true << kDefaults << false;
    QTest::newRow("Trash when overwriting") << true << QStringList{"trash=1"} << true
                                            << "quality=0 format=jpeg effort=default out= keep=0 "
                                               "gps=0 trash=1 reshrink=0 skip=0 motion=0 hdr=0"
                                            << true;
    QTest::newRow("cancelled") << false << QStringList{"quality=40", "reshrink=1"} << false
                               << kDefaults << false;
    QTest::newRow("Trash, then not overwriting")
        << true << QStringList{"trash=1"} << true << kDefaults << false;
  }
  void choicesReachTheRunsSettings() {
    QFETCH(bool, overwrite);
    QFETCH(QStringList, choices);
    QFETCH(bool, ok);
    QFETCH(QString, settings);
    QFETCH(bool, overwriteAtStart);
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes, PassingStep());
    QSignalSpy ended(&dlg, &CShrinkwellDlg::RunEnded);
    Prepare(dlg, overwrite);
    ChooseOptions(dlg, choices, ok);
    qobject_cast<QCheckBox*>(dlg.GetDlgItem(IDC_OVERWRITE))->setChecked(overwriteAtStart);
    boxes.Answer(BoxAnswer::kYes);
    qobject_cast<QPushButton*>(dlg.GetDlgItem(IDC_START))->click();
    QVERIFY(ended.wait());
    QCOMPARE(OptionsOf(dlg.RunSettings()), settings);
    // Choosing another folder rewrites the fields, not the options.
    const QString held = OptionsOf(dlg.Settings());
    dlg.FolderTree()->SelectFolder(QDir::tempPath());
    QCOMPARE(OptionsOf(dlg.Settings()), held);
  }

  void overwritingLimitsTheChoices_data() {
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QStringList>("enabled");
    // The step-down choice waits for a size limit; the problem line is hidden.
    const QStringList common{
        "baseline", "chroma",      "dropHdr",      "dropMotion",  "dropTrailing", "effort",
        "fit",      "followLinks", "keepMetadata", "longSide",    "losslessJxl",  "maxSize",
        "quality",  "reshrink",    "restoreJpeg",  "sizeProblem", "skipLarger",   "target"};
    QTest::newRow("beside the photo")
        << false
        << QStringList(common + QStringList{"browse", "format", "outputFolder", "reducedOnly"});
    QTest::newRow("over the photo") << true << QStringList(common + QStringList{"trash"});
  }
  void overwritingLimitsTheChoices() {
    QFETCH(bool, overwrite);
    QFETCH(QStringList, enabled);
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    Prepare(dlg, overwrite);
    enabled.sort();
    QCOMPARE(ChooseOptions(dlg, {}), enabled);
  }

  // Every conflict the engine names, in the window's words (its fields and boxes).
  void everyConflictHasTheWindowsWords_data() {
    using shrinkwell::ChoiceConflict;
    QTest::addColumn<ChoiceConflict>("conflict");
    QTest::addColumn<QString>("text");
    const QString formatOrFolder = QStringLiteral(
        "覆盖原来文件时,新图片保持照片原来的格式和位置,不能另选输出格式或输出文件夹。\n"
        "请在\"选项...\"中改回,或者不勾选\"覆盖原来文件\"。");
    QTest::newRow("quality") << ChoiceConflict::kQualityOutOfRange << "质量请设为 1 到 100。";
    QTest::newRow("format") << ChoiceConflict::kFormatWithOverwrite << formatOrFolder;
    QTest::newRow("folder") << ChoiceConflict::kOutputFolderWithOverwrite << formatOrFolder;
    QTest::newRow("trash") << ChoiceConflict::kTrashWithoutOverwrite
                           << "只有勾选\"覆盖原来文件\"时才能把原来文件移到回收站。";
    QTest::newRow("strip gps") << ChoiceConflict::kStripGpsWithoutMetadata
                               << "只有保留照相机信息时才能去掉拍摄地点。";
    QTest::newRow("negative") << ChoiceConflict::kNegativeSize
                              << "长边、宽×高和文件大小上限都必须是正数。";
    QTest::newRow("long side and fit") << ChoiceConflict::kLongSideAndFit
                                       << "长边不超过和放入 宽×高 只能设一个。";
    QTest::newRow("fit one side") << ChoiceConflict::kFitWithoutBothSides
                                  << "放入 宽×高 需要宽和高两个数。";
    QTest::newRow("shrink") << ChoiceConflict::kShrinkWithoutSizeLimit
                            << "只有设了文件大小上限时才能允许缩小尺寸。";
    QTest::newRow("lossless")
        << ChoiceConflict::kSizeLimitOverLossless
        << QStringLiteral(
               "覆盖原来文件时,PNG、TIFF、BMP、GIF 照片保持无损格式,没有质量可降,不能设文件大小上限。\n"
               "请从扩展名中去掉它们,或在\"选项...\"中清空文件大小上限,或者不勾选\"覆盖原来文件\"。");
    QTest::newRow("shard") << ChoiceConflict::kShardOutOfRange << "分片 I/N 需要 0 <= I < N。";
    QTest::newRow("lossless jxl")
        << ChoiceConflict::kLosslessWithPixelChoices
        << QStringLiteral("JPEG 无损转为 JPEG XL 时不改动任何像素:缩放比例须为 1.0,不能设尺寸、"
                          "文件大小上限、质量或输出格式。");
    QTest::newRow("restore")
        << ChoiceConflict::kRestoreWithOutputChoices
        << QStringLiteral(
               "JPEG XL 还原为原来的 JPEG 时照片按原样还原,不能同时设置输出方式:缩放比例须为 1.0,"
               "不能勾选\"覆盖原来文件\",不能设尺寸、文件大小上限、质量、输出格式或输出文件夹,"
               "不能保留照相机信息、去掉拍摄地点或新图片不比原来小时不保存,也不能同时 JPEG "
               "无损转为 JPEG XL。\n"
               "请在\"选项...\"中改回,或者不勾选\"JPEG XL 还原为原来的 JPEG\"。");
  }
  void everyConflictHasTheWindowsWords() {
    QFETCH(shrinkwell::ChoiceConflict, conflict);
    QFETCH(QString, text);
    QCOMPARE(ConflictText(conflict), text);
  }

  // Chosen beside the photo, then overwrite ticked: Start refuses before any check line. A
  // size limit cannot go with overwriting the PNG photos of the default extensions.
  void startRefusesChoicesThatCannotGoWithOverwriting_data() {
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<QString>("opening");
    const QString formatOrFolder = QStringLiteral("覆盖原来文件时,新图片保持照片原来的格式和位置");
    QTest::newRow("format") << QStringList{"format=1"} << formatOrFolder;
    QTest::newRow("output folder") << QStringList{"outputFolder=/tmp/small"} << formatOrFolder;
    QTest::newRow("size limit") << QStringList{"maxSize=500K"}
                                << QStringLiteral("覆盖原来文件时,PNG、TIFF、BMP、GIF 照片");
    QTest::newRow("target score")
        << QStringList{"target=80"}
        << QStringLiteral("覆盖原来文件时,PNG、TIFF、BMP、GIF 照片保持无损格式,没有质量可降,不能设目标画质");
    QTest::newRow("JPEG XL given back")
        << QStringList{"restoreJpeg=1"}
        << QStringLiteral("JPEG XL 还原为原来的 JPEG 时照片按原样还原");
  }
  void startRefusesChoicesThatCannotGoWithOverwriting() {
    QFETCH(QStringList, choices);
    QFETCH(QString, opening);
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    Prepare(dlg, false);
    ChooseOptions(dlg, choices);
    qobject_cast<QCheckBox*>(dlg.GetDlgItem(IDC_OVERWRITE))->setChecked(true);
    qobject_cast<QPushButton*>(dlg.GetDlgItem(IDC_START))->click();
    QCOMPARE(boxes.calls.size(), 1u);
    QCOMPARE(boxes.calls[0].caption, "提示");
    QVERIFY2(boxes.calls[0].text.startsWith(opening), qPrintable(boxes.calls[0].text));
    QCOMPARE(boxes.calls[0].buttons, BoxButtons::kOk);
    QVERIFY(!dlg.IsRunning());
    QVERIFY(dlg.GetDlgItem(IDC_START)->isEnabled());
  }

  void confirmationNamesWhatTheOptionsChange_data() {
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<QString>("named");
    const QString camera = QStringLiteral("新图片将清除原有照相机信息。\n");
    QTest::newRow("camera information not kept") << QStringList{} << camera;
    QTest::newRow("camera information kept") << QStringList{"keepMetadata=1"} << QString();
    QTest::newRow("long side") << QStringList{"longSide=1600"}
                               << camera + "新图片的长边不超过 1600 像素，不使用比例。\n";
    QTest::newRow("box and size limit")
        << QStringList{"keepMetadata=1", "fit=1920x1080", "maxSize=500k"}
        << QStringLiteral(
               "新图片放入 1920×1080 像素以内，不使用比例。\n"
               "每个新图片不超过 500 KB，质量最低降到 40；仍超出的照片保持原样。\n");
    QTest::newRow("size limit, the sides may step down")
        << QStringList{"keepMetadata=1", "maxSize=1.5M", "maxSizeShrink=1"}
        << QStringLiteral(
               "每个新图片不超过 1.5 MB，质量最低降到 40；仍超出的照片缩小尺寸直到放得下。\n");
  }
  void confirmationNamesWhatTheOptionsChange() {
    QFETCH(QStringList, choices);
    QFETCH(QString, named);
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    Prepare(dlg, false);
    ChooseOptions(dlg, choices);
    boxes.Answer(BoxAnswer::kNo);
    qobject_cast<QPushButton*>(dlg.GetDlgItem(IDC_START))->click();
    QCOMPARE(boxes.calls.size(), 1u);
    // Beside the photos: nothing replaced; the scale's sentence only when the scale is used.
    const bool sides = choices.join(' ').contains("longSide") || choices.join(' ').contains("fit");
    QVERIFY2(boxes.calls[0].text.startsWith(
                 "确定要进行图片的缩放吗?\n该程序处理后的照片质量和分辨率将下降,请确定前考虑清楚。\n" +
                 named + (sides ? QString() : QStringLiteral("比例为1时将清除照片多余信息。\n")) +
                 "\n请务必在处理前做好备份工作和认真核对目录.\n\n当前目录:  " + m_dir.path() +
                 "\n\n本次将：\n"),
             qPrintable(boxes.calls[0].text));
  }

  // The quality box: a step up from 默认 goes to the default's value, 75, not to 1; a step
  // down from 1 goes back to 默认.
  void qualityStepsFromTheDefault_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");
    QTest::newRow("up from the default") << 0 << int(Qt::Key_Up) << 75;
    QTest::newRow("page up from the default") << 0 << int(Qt::Key_PageUp) << 75;
    QTest::newRow("down from 75") << 75 << int(Qt::Key_Down) << 74;
    QTest::newRow("down from 1") << 1 << int(Qt::Key_Down) << 0;
    QTest::newRow("down from the default") << 0 << int(Qt::Key_Down) << 0;
    QTest::newRow("up from 99") << 99 << int(Qt::Key_Up) << 100;
  }
  void qualityStepsFromTheDefault() {
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    shrinkwell::ShrinkSettings settings;
    settings.m_nQuality = from;
    COptionsDlg options(settings, false, nullptr);
    auto* quality = options.findChild<QSpinBox*>("quality");
    QCOMPARE(quality->value(), from);
    QTest::keyClick(quality, Qt::Key(key));
    QCOMPARE(quality->value(), to);
    options.ApplyTo(settings);
    QCOMPARE(settings.m_nQuality, to);
  }

  // The target box: a step up from 不设 goes to 70, a step down from the lowest score that
  // can be asked goes back to 不设, never to a score the engine refuses.
  void targetStepsOverTheScoresRefused_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");
    QTest::newRow("up from off") << 0 << int(Qt::Key_Up) << 70;
    QTest::newRow("down from the lowest") << 30 << int(Qt::Key_Down) << 0;
    QTest::newRow("page down near the lowest") << 35 << int(Qt::Key_PageDown) << 0;
    QTest::newRow("down from 70") << 70 << int(Qt::Key_Down) << 69;
    QTest::newRow("down from off") << 0 << int(Qt::Key_Down) << 0;
  }
  void targetStepsOverTheScoresRefused() {
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    shrinkwell::ShrinkSettings settings;
    settings.m_nTargetScore = from;
    COptionsDlg options(settings, false, nullptr);
    auto* target = options.findChild<QSpinBox*>("target");
    QCOMPARE(target->value(), from);
    QTest::keyClick(target, Qt::Key(key));
    QCOMPARE(target->value(), to);
    options.ApplyTo(settings);
    QCOMPARE(settings.m_nTargetScore, to);
  }

  // The dialog opens on the choices held, so that a second opening shows what the first
  // chose, and gives them back unchanged.
  void dropChoicesShowAsHeld_data() {
    QTest::addColumn<bool>("motion");
    QTest::addColumn<bool>("hdr");
    QTest::newRow("video") << true << false;
    QTest::newRow("gain map") << false << true;
    QTest::newRow("both") << true << true;
  }
  void dropChoicesShowAsHeld() {
    QFETCH(bool, motion);
    QFETCH(bool, hdr);
    shrinkwell::ShrinkSettings settings;
    settings.m_bDropMotion = motion;
    settings.m_bDropHdr = hdr;
    COptionsDlg options(settings, false, nullptr);
    QCOMPARE(options.findChild<QCheckBox*>("dropMotion")->isChecked(), motion);
    QCOMPARE(options.findChild<QCheckBox*>("dropHdr")->isChecked(), hdr);
    shrinkwell::ShrinkSettings applied;
    options.ApplyTo(applied);
    QCOMPARE(OptionsOf(applied), OptionsOf(settings));
  }

  // The target score, the JPEG scans and the chroma open as held, and come back unchanged.
  void encodingChoicesShowAsHeld_data() {
    using shrinkwell::ChromaChoice;
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<ChromaChoice>("chroma");
    QTest::newRow("target") << 85 << true << ChromaChoice::k420;
    QTest::newRow("baseline, whole chroma") << 0 << false << ChromaChoice::k444;
    QTest::newRow("chroma as the photo has it") << 0 << true << ChromaChoice::kKeep;
  }
  void encodingChoicesShowAsHeld() {
    QFETCH(int, target);
    QFETCH(bool, progressive);
    QFETCH(shrinkwell::ChromaChoice, chroma);
    shrinkwell::ShrinkSettings settings;
    settings.m_nTargetScore = target;
    settings.m_bProgressive = progressive;
    settings.m_eChroma = chroma;
    COptionsDlg options(settings, false, nullptr);
    QCOMPARE(options.findChild<QCheckBox*>("baseline")->isChecked(), !progressive);
    shrinkwell::ShrinkSettings applied;
    options.ApplyTo(applied);
    QCOMPARE(OptionsOf(applied), OptionsOf(settings));
  }

  // The sizes open as held, and come back unchanged.
  void sizeChoicesShowAsHeld_data() {
    QTest::addColumn<int>("longSide");
    QTest::addColumn<QString>("fit");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<bool>("shrink");
    QTest::addColumn<QString>("maxSizeText");
    QTest::newRow("long side") << 1600 << "" << qint64(0) << false << "";
    QTest::newRow("box") << 0 << "1920x1080" << qint64(0) << false << "";
    QTest::newRow("limit, stepping down") << 0 << "" << qint64(3 << 19) << true << "1.5M";
    QTest::newRow("limit in bytes") << 0 << "" << qint64(1066) << false << "1066";
  }
  void sizeChoicesShowAsHeld() {
    QFETCH(int, longSide);
    QFETCH(QString, fit);
    QFETCH(qint64, maxBytes);
    QFETCH(bool, shrink);
    QFETCH(QString, maxSizeText);
    shrinkwell::ShrinkSettings settings;
    settings.m_nLongSide = longSide;
    if (!fit.isEmpty()) {
      settings.m_nFitWidth = fit.section(u'x', 0, 0).toInt();
      settings.m_nFitHeight = fit.section(u'x', 1).toInt();
    }
    settings.m_nMaxBytes = maxBytes;
    settings.m_bMaxSizeShrink = shrink;
    COptionsDlg options(settings, false, nullptr);
    QCOMPARE(options.findChild<QSpinBox*>("longSide")->value(), longSide);
    QCOMPARE(options.findChild<QLineEdit*>("fit")->text(), fit);
    QCOMPARE(options.findChild<QLineEdit*>("maxSize")->text(), maxSizeText);
    QCOMPARE(options.findChild<QCheckBox*>("maxSizeShrink")->isChecked(), shrink);
    QCOMPARE(options.findChild<QCheckBox*>("maxSizeShrink")->isEnabled(), maxBytes > 0);
    shrinkwell::ShrinkSettings applied;
    options.ApplyTo(applied);
    QCOMPARE(OptionsOf(applied), OptionsOf(settings));
  }

  // A size field that cannot be read, or two ways to size, keep OK unavailable and the
  // dialog open, and say what is wrong; a limit makes the step-down choice available.
  void sizeFieldsThatCannotBeReadKeepTheDialogOpen_data() {
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<QString>("problem");  // the problem line's beginning; "" for none
    QTest::addColumn<bool>("stepDown");    // the step-down choice available
    QTest::newRow("nothing") << QStringList{} << "" << false;
    QTest::newRow("limit") << QStringList{"maxSize=500K"} << "" << true;
    QTest::newRow("limit of 0") << QStringList{"maxSize=0"} << "文件大小上限" << false;
    QTest::newRow("no size") << QStringList{"maxSize=2G"} << "文件大小上限" << false;
    QTest::newRow("one side") << QStringList{"fit=1920"} << "放入" << false;
    QTest::newRow("both ways") << QStringList{"longSide=1600", "fit=800x600", "maxSize=1M"}
                               << "长边不超过和放入" << true;
    QTest::newRow("blanks only") << QStringList{"fit= ", "maxSize= "} << "" << false;
    QTest::newRow("target under the lowest") << QStringList{"target=20"} << "目标画质须在" << false;
    QTest::newRow("target with a quality")
        << QStringList{"target=80", "quality=60"} << "目标画质和质量" << false;
  }
  void sizeFieldsThatCannotBeReadKeepTheDialogOpen() {
    QFETCH(QStringList, choices);
    QFETCH(QString, problem);
    QFETCH(bool, stepDown);
    COptionsDlg options(shrinkwell::ShrinkSettings{}, false, nullptr);
    SetControls(&options, choices);
    const auto* line = options.findChild<QLabel*>("sizeProblem");
    QCOMPARE(line->isVisibleTo(&options), !problem.isEmpty());
    QVERIFY2(problem.isEmpty() ? line->text().isEmpty() : line->text().startsWith(problem),
             qPrintable(line->text()));
    QCOMPARE(options.findChild<QCheckBox*>("maxSizeShrink")->isEnabled(), stepDown);
    const auto* box = options.findChild<QDialogButtonBox*>();
    QCOMPARE(box->button(QDialogButtonBox::Ok)->isEnabled(), problem.isEmpty());
    options.accept();
    QCOMPARE(options.result() == QDialog::Accepted, problem.isEmpty());
  }

  // While the options ask for the sides, the scale field is greyed out with the reason and
  // not read, and the run takes the scale of 1; asked for no longer, the field is read again.
  void scaleIsNotUsedWhileTheSidesAreAsked() {
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes, PassingStep());
    QSignalSpy ended(&dlg, &CShrinkwellDlg::RunEnded);
    Prepare(dlg, false);
    auto* scale = qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_SCALE));
    QVERIFY(scale->isEnabled());
    scale->setText("abc");
    ChooseOptions(dlg, {"longSide=1600"});
    QVERIFY(!scale->isEnabled());
    QVERIFY(scale->toolTip().contains("长边不超过"));
    boxes.Answer(BoxAnswer::kYes);
    qobject_cast<QPushButton*>(dlg.GetDlgItem(IDC_START))->click();
    QVERIFY(ended.wait());
    QCOMPARE(dlg.RunSettings().m_fScale, 1.0f);
    QCOMPARE(dlg.RunSettings().m_nLongSide, 1600);
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    ChooseOptions(dlg, {"longSide=0"});
    QVERIFY(scale->isEnabled());
    QCOMPARE(scale->toolTip(), QString());
    boxes.calls.clear();
    qobject_cast<QPushButton*>(dlg.GetDlgItem(IDC_START))->click();
    QCOMPARE(boxes.calls.size(), 1u);
    QCOMPARE(boxes.calls[0].text, "请输入一个数字。");
    QVERIFY(!dlg.IsRunning());
  }

  void notOfferedDuringARun() {
    std::atomic<bool> release{false};
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes, [&release](const shrinkwell::PhotoLocation& photo) {
      while (!release) std::this_thread::yield();
      return shrinkwell::PhotoOutcome{shrinkwell::PhotoStatus::kPassed, photo.path};
    });
    QSignalSpy ended(&dlg, &CShrinkwellDlg::RunEnded);
    Prepare(dlg, false);
    boxes.Answer(BoxAnswer::kYes);
    qobject_cast<QPushButton*>(dlg.GetDlgItem(IDC_START))->click();
    bool opened = false;
    QTimer::singleShot(0, &dlg, [&] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        opened = true;
        modal->close();
      }
    });
    dlg.OnSysCommand(ID_SYS_OPTIONS);
    QVERIFY(!dlg.GetDlgItem(IDC_OPTIONS)->isEnabled());
    release = true;
    QVERIFY(ended.wait());
    QVERIFY(!opened);
    QVERIFY(dlg.GetDlgItem(IDC_OPTIONS)->isEnabled());
  }

  // The bottom row's button opens the same dialog as Alt+O, and what is chosen there holds;
  // it sits left of 停止 on the buttons' line at every size of the window.
  void buttonOpensTheOptions_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("first size") << QSize();
    QTest::newRow("smallest") << QSize(200, 100);
    QTest::newRow("wide") << QSize(1600, 900);
  }
  void buttonOpensTheOptions() {
    QFETCH(QSize, size);
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    Prepare(dlg, false);
    if (size.isValid()) dlg.resize(size);
    auto* button = qobject_cast<QPushButton*>(dlg.GetDlgItem(IDC_OPTIONS));
    QVERIFY(button != nullptr && button->isVisible() && button->isEnabled());
    QCOMPARE(button->text(), "选项(O)…");
    const QWidget* stop = dlg.GetDlgItem(IDC_STOP);
    QCOMPARE(button->y(), stop->y());
    QCOMPARE(button->geometry().right() + 1 + 10, stop->x());
    QVERIFY(button->x() > dlg.GetDlgItem(IDC_SAVED)->geometry().right());
    bool opened = false;
    QTimer::singleShot(0, &dlg, [&] {
      auto* options = qobject_cast<COptionsDlg*>(QApplication::activeModalWidget());
      if (options == nullptr) return;
      opened = true;
      SetControls(options, {"quality=60"});
      options->accept();
    });
    button->click();
    QVERIFY(opened);
    QCOMPARE(dlg.Settings().m_nQuality, 60);
  }
};

QTEST_MAIN(OptionsTest)
#include "options_test.moc"
