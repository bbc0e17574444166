// Runs driven through the main dialog: the window states across Start, Stop and Exit, with
// a photo step that the test holds until it lets go, and a whole run over real photos.
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "fake_message_boxes.h"
#include "file_list.h"
#include "folder_tree.h"
#include "resource_ids.h"
#include "run_log.h"
#include "shrinkwell_dlg.h"
#include "step_gate.h"

using namespace shrinkwell::app;
using shrinkwell::app::testing::CFakeMessageBoxes;
using shrinkwell::app::testing::StepGate;

namespace {

// The window's state as one comparable text.
QString StateOf(const CShrinkwellDlg& dlg) {
  return QStringLiteral("start=%1 tree=%2 stop=%3 log=%4 list=%5 close=%6 running=%7 stopping=%8")
      .arg(dlg.GetDlgItem(IDC_START)->isEnabled())
      .arg(dlg.FolderTree()->isEnabled())
      .arg(dlg.GetDlgItem(IDC_STOP)->isEnabled())
      .arg(!dlg.RunLog()->isHidden())
      .arg(!dlg.FileList()->isHidden())
      .arg(dlg.IsCloseEnabled())
      .arg(dlg.IsRunning())
      .arg(dlg.IsStopRequested());
}

const QString kIdle = "start=1 tree=1 stop=1 log=0 list=1 close=1 running=0 stopping=0";
const QString kRunning = "start=0 tree=0 stop=1 log=1 list=0 close=0 running=1 stopping=0";
const QString kStopping = "start=0 tree=0 stop=0 log=1 list=0 close=0 running=1 stopping=1";
const QString kIdleStopped = "start=1 tree=1 stop=0 log=0 list=1 close=1 running=0 stopping=1";

const QString kConfirmPrefix = QStringLiteral(
    "确定要进行图片的缩放吗?\n照片缩放后将不可恢复原样,同时该程序处理后的照片质量和分辨率将下降,"
    "请确定前考虑清楚。\n新图片将清除原有照相机信息。\n比例为1时将清除照片多余信息。\n\n"
    "请务必在处理前做好备份工作和认真核对目录.\n\n当前目录:  ");

void Click(const CShrinkwellDlg& dlg, int id) {
  qobject_cast<QPushButton*>(dlg.GetDlgItem(id))->click();
}

}  // namespace

class DialogRunTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir m_dir;

  // A folder with one file for the held step; selected in the dialog's tree.
  void ChooseFolder(CShrinkwellDlg& dlg) {
    QFile photo(QDir(m_dir.path()).filePath("a.jpg"));
    QVERIFY(photo.open(QIODevice::WriteOnly));
    dlg.FolderTree()->SelectFolder(m_dir.path());
    QCOMPARE(QString::fromStdString(dlg.Settings().m_strFolder), m_dir.path());
  }

 private slots:
  void startIsRefusedWithoutAFolder() {
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    Click(dlg, IDC_START);
    QCOMPARE(dlg.RunLog()->Lines(), QStringList{"没有选择文件夹将不进行处理."});
    QVERIFY(boxes.calls.empty());
    QCOMPARE(StateOf(dlg), kIdle);
  }

  void startAnsweredNoStaysIdle() {
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    ChooseFolder(dlg);
    QString stateWhileAsking;
    boxes.replies.push_back([&] {
      stateWhileAsking = StateOf(dlg);
      return BoxAnswer::kNo;
    });
    Click(dlg, IDC_START);
    QCOMPARE(stateWhileAsking, "start=0 tree=0 stop=1 log=0 list=1 close=1 running=0 stopping=0");
    QCOMPARE(boxes.calls.size(), 1u);
    QCOMPARE(boxes.calls[0].caption, "提示");
    QCOMPARE(boxes.calls[0].text, kConfirmPrefix + m_dir.path());
    QCOMPARE(boxes.calls[0].buttons, BoxButtons::kYesNo);
    QCOMPARE(boxes.calls[0].icon, BoxIcon::kNone);
    QCOMPARE(StateOf(dlg), kIdle);
    QCOMPARE(dlg.RunLog()->Lines(),
             (QStringList{".jpg|.png|.jpeg", m_dir.path(), "宽度或高度大于2000, 将进行处理.",
                          "缩放比例: 1.00, 最小宽_高: 2000, 覆盖: 0, 递归处理子目录: 0"}));
  }

  // Stop during a run, answered as the row says; then the run is let go and ends.
  void stopDuringARun_data() {
    QTest::addColumn<BoxAnswer>("answer");
    QTest::addColumn<QString>("afterStop");
    QTest::addColumn<QString>("afterRun");
    QTest::newRow("yes") << BoxAnswer::kYes << kStopping << kIdleStopped;
    QTest::newRow("no") << BoxAnswer::kNo << kRunning << kIdle;
  }
  void stopDuringARun() {
    QFETCH(BoxAnswer, answer);
    QFETCH(QString, afterStop);
    QFETCH(QString, afterRun);
    StepGate gate;
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes, gate.Step());
    QSignalSpy ended(&dlg, &CShrinkwellDlg::RunEnded);
    ChooseFolder(dlg);
    boxes.Answer(BoxAnswer::kYes);
    Click(dlg, IDC_START);
    QCOMPARE(StateOf(dlg), kRunning);
    QCOMPARE(dlg.SavedKB(), 0.0);

    boxes.Answer(answer);
    Click(dlg, IDC_STOP);
    QCOMPARE(boxes.calls.back().text, "确定要放弃继续处理吗?\n已经处理的将不可恢复.");
    QCOMPARE(boxes.calls.back().caption, "提示");
    QCOMPARE(StateOf(dlg), afterStop);

    gate.Open();
    QVERIFY(ended.wait());
    QCOMPARE(StateOf(dlg), afterRun);
  }

  void stopAnsweredAfterTheRunEnded() {
    StepGate gate;
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes, gate.Step());
    QSignalSpy ended(&dlg, &CShrinkwellDlg::RunEnded);
    ChooseFolder(dlg);
    boxes.Answer(BoxAnswer::kYes);
    Click(dlg, IDC_START);
    // The run ends while the Stop box is open: the box's loop serves the run's operations.
    boxes.replies.push_back([&] {
      gate.Open();
      return ended.wait() ? BoxAnswer::kYes : BoxAnswer::kNo;
    });
    Click(dlg, IDC_STOP);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(StateOf(dlg), kIdleStopped);
    QVERIFY(dlg.RunLog()->Lines().contains("[PASS] " + QDir(m_dir.path()).filePath("a.jpg") +
                                           ", 10, 10"));

    // The next confirmed Start clears both.
    boxes.Answer(BoxAnswer::kYes);
    Click(dlg, IDC_START);
    QCOMPARE(StateOf(dlg), kRunning);
    QVERIFY(ended.wait());
  }

  // The about box's loop keeps serving the run: the run ends while the box is open, and the
  // window is idle when the box closes.
  void runGoesOnBehindTheAboutBox() {
    StepGate gate;
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes, gate.Step());
    QSignalSpy ended(&dlg, &CShrinkwellDlg::RunEnded);
    ChooseFolder(dlg);
    boxes.Answer(BoxAnswer::kYes);
    Click(dlg, IDC_START);
    bool endedBehindTheBox = false;
    // A timer event (not a zero-time posted call, inside whose delivery Qt holds back
    // further posted calls) acts once the about box's loop runs.
    QTimer::singleShot(1, &dlg, [&] {
      QWidget* about = QApplication::activeModalWidget();
      gate.Open();
      endedBehindTheBox = ended.wait();
      if (about != nullptr) about->close();
    });
    dlg.OnSysCommand(ID_SYS_ABOUT);
    QVERIFY(endedBehindTheBox);
    QCOMPARE(StateOf(dlg), kIdle);
  }

  void stopWhileIdleDoesNothing() {
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    Click(dlg, IDC_STOP);
    QVERIFY(boxes.calls.empty());
    QCOMPARE(StateOf(dlg), kIdle);
  }

  void closingIsRefusedDuringARun() {
    StepGate gate;
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes, gate.Step());
    QSignalSpy ended(&dlg, &CShrinkwellDlg::RunEnded);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    ChooseFolder(dlg);
    boxes.Answer(BoxAnswer::kYes);
    Click(dlg, IDC_START);

    Click(dlg, IDC_EXIT);
    QCOMPARE(boxes.calls.back().text, "请先停止处理!");
    QCOMPARE(boxes.calls.back().buttons, BoxButtons::kOk);
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(!dlg.close());
    QVERIFY(dlg.isVisible());

    gate.Open();
    QVERIFY(ended.wait());
    QVERIFY(dlg.isVisible());
  }

  void exitWithAFieldThatDoesNotParseStays() {
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_SCALE))->setText("abc");
    Click(dlg, IDC_EXIT);
    QCOMPARE(boxes.calls.size(), 1u);
    QCOMPARE(boxes.calls[0].text, "请输入一个数字。");
    QVERIFY(dlg.isVisible());
  }

  void exitEndsTheIdleDialog() {
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_SCALE))->setText("0.5");
    Click(dlg, IDC_EXIT);
    QVERIFY(boxes.calls.empty());
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.Settings().m_fScale, 0.5f);
  }
};

QTEST_MAIN(DialogRunTest)
#include "dialog_run_test.moc"
