// The options dialog: its choices reach the settings a run hands to the engine, the choices
// that cannot go with overwriting are unavailable or refused, and the confirmation names
// the loss of the camera information only when it is lost.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include "fake_message_boxes.h"
#include "folder_tree.h"
#include "options_dlg.h"
#include "photo/photo_location.h"
#include "resource_ids.h"
#include "shrinkwell_dlg.h"

using namespace shrinkwell::app;
using shrinkwell::app::testing::CFakeMessageBoxes;

namespace {

// The option fields of `s` as one comparable text.
QString OptionsOf(const shrinkwell::ShrinkSettings& s) {
  const char* formats[] = {"jpeg", "webp", "avif"};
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
      .arg(s.m_bDropHdr);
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
    const QStringList common{"dropHdr", "dropMotion", "effort",    "keepMetadata",
                             "quality", "reshrink",   "skipLarger"};
    QTest::newRow("beside the photo")
        << false << QStringList(common + QStringList{"browse", "format", "outputFolder"});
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

  // Chosen beside the photo, then overwrite ticked: Start refuses before any check line.
  void startRefusesChoicesThatCannotGoWithOverwriting_data() {
    QTest::addColumn<QStringList>("choices");
    QTest::newRow("format") << QStringList{"format=1"};
    QTest::newRow("output folder") << QStringList{"outputFolder=/tmp/small"};
  }
  void startRefusesChoicesThatCannotGoWithOverwriting() {
    QFETCH(QStringList, choices);
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    Prepare(dlg, false);
    ChooseOptions(dlg, choices);
    qobject_cast<QCheckBox*>(dlg.GetDlgItem(IDC_OVERWRITE))->setChecked(true);
    qobject_cast<QPushButton*>(dlg.GetDlgItem(IDC_START))->click();
    QCOMPARE(boxes.calls.size(), 1u);
    QCOMPARE(boxes.calls[0].caption, "提示");
    QVERIFY(boxes.calls[0].text.startsWith("覆盖原来文件时"));
    QCOMPARE(boxes.calls[0].buttons, BoxButtons::kOk);
    QVERIFY(!dlg.IsRunning());
    QVERIFY(dlg.GetDlgItem(IDC_START)->isEnabled());
  }

  void confirmationNamesTheLossOfCameraInformation_data() {
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<bool>("named");
    QTest::newRow("not kept") << QStringList{} << true;
    QTest::newRow("kept") << QStringList{"keepMetadata=1"} << false;
  }
  void confirmationNamesTheLossOfCameraInformation() {
    QFETCH(QStringList, choices);
    QFETCH(bool, named);
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    Prepare(dlg, false);
    ChooseOptions(dlg, choices);
    boxes.Answer(BoxAnswer::kNo);
    qobject_cast<QPushButton*>(dlg.GetDlgItem(IDC_START))->click();
    QCOMPARE(boxes.calls.size(), 1u);
    const QString camera = named ? QStringLiteral("新图片将清除原有照相机信息。\n") : QString();
    QCOMPARE(boxes.calls[0].text,
             "确定要进行图片的缩放吗?\n照片缩放后将不可恢复原样,同时该程序处理后的照片质量和分"
             "辨率将下降,请确定前考虑清楚。\n" +
                 camera +
                 "比例为1时将清除照片多余信息。\n\n请务必在处理前做好备份工作和认真核对目录.\n\n当"
                 "前目录:  " +
                 m_dir.path());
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
    release = true;
    QVERIFY(ended.wait());
    QVERIFY(!opened);
  }
};

QTEST_MAIN(OptionsTest)
#include "options_test.moc"
