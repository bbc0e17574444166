// Runs driven through the main dialog: the window states across Start, Stop and Exit, with
// a photo step that the test holds until it lets go; refused Starts, the summary a run
// leaves, and the run held while the Stop question is open.
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include "fake_message_boxes.h"
#include "widgets/file_list.h"
#include "widgets/folder_tree.h"
#include "photo/photo_location.h"
#include "identity/resource_ids.h"
#include "widgets/run_log.h"
#include "widgets/run_progress.h"
#include "dialog/shrinkwell_dlg.h"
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
// Idle, with the log of a refused Start (or of the last run) in view.
const QString kIdleLog = "start=1 tree=1 stop=1 log=1 list=0 close=1 running=0 stopping=0";

// Beside the photos at scale 1: nothing is replaced, so the irreversible clause is left out.
const QString kConfirmPrefix = QStringLiteral(
    "确定要进行图片的缩放吗?\n该程序处理后的照片质量和分辨率将下降,"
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
  // A refused Start keeps its log in view and says why in the strip under it; the strip's
  // button brings the file list back.
  void refusedStartShowsWhy_data() {
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QString>("threshold");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no folder") << false << "1"
                               << "2000"
                               << "没有选择文件夹将不进行处理.";
    QTest::newRow("scale 2") << true << "2"
                             << "2000"
                             << "比例为: 2.000000, 比例不能小于0.05, 同时也不能大于1.0.";
    QTest::newRow("threshold 999") << true << "1"
                                   << "999"
                                   << "宽度或高度小于1000, 为999, 不进行转换.";
  }
  void refusedStartShowsWhy() {
    QFETCH(bool, folder);
    QFETCH(QString, scale);
    QFETCH(QString, threshold);
    QFETCH(QString, reason);
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    if (folder) ChooseFolder(dlg);
    qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_SCALE))->setText(scale);
    qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_SIDE_THRESHOLD))->setText(threshold);
    Click(dlg, IDC_START);
    QVERIFY(boxes.calls.empty());
    QVERIFY(dlg.RunLog()->Lines().contains(reason));
    if (!folder) QCOMPARE(dlg.RunLog()->Lines(), QStringList{reason});
    QCOMPARE(StateOf(dlg), kIdleLog);
    QVERIFY(dlg.Progress()->isVisibleTo(&dlg));
    QCOMPARE(dlg.Progress()->Text(), "未开始：" + reason);

    Click(dlg, IDC_VIEW_LOG);
    QCOMPARE(StateOf(dlg), kIdle);
  }

  // A field that does not parse: its message, and Start ends there; no question, no run,
  // and the log keeps what it had.
  void startEndsAtAFieldThatDoesNotParse_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("scale") << IDC_SCALE << "abc"
                           << "请输入一个数字。";
    QTest::newRow("threshold") << IDC_SIDE_THRESHOLD << "x"
                               << "请输入一个整数。";
  }
  void startEndsAtAFieldThatDoesNotParse() {
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    ChooseFolder(dlg);
    dlg.RunLog()->AddLine("earlier");
    qobject_cast<QLineEdit*>(dlg.GetDlgItem(field))->setText(text);
    boxes.Answer(BoxAnswer::kOk);
    boxes.Answer(BoxAnswer::kYes);  // would confirm a run, were one asked
    Click(dlg, IDC_START);
    QCOMPARE(boxes.calls.size(), 1u);
    QCOMPARE(boxes.calls[0].text, message);
    QCOMPARE(boxes.calls[0].caption, "瘦影工坊");
    QCOMPARE(StateOf(dlg), kIdle);
    QCOMPARE(dlg.RunLog()->Lines(), QStringList{"earlier"});
    QCOMPARE(qobject_cast<QLineEdit*>(dlg.GetDlgItem(field))->text(), text);
  }

  // After a run with failures the strip keeps the summary; its button shows the run's log
  // with the first failure current, and the file list again on a second press. A photo
  // passed by because its output cannot carry a part of it is counted in the summary and
  // its line says why when hovered, but it is no failure.
  void summaryAfterARunWithFailures() {
    QTemporaryDir dir;
    const QDir folder(dir.path());
    const std::string why = "it is a Motion Photo and a WebP output cannot carry its video";
    for (const char* name : {"big.jpg", "small.jpg", "bad.jpg", "motion.jpg"}) {
      QFile photo(folder.filePath(name));
      QVERIFY(photo.open(QIODevice::WriteOnly));
    }
    CFakeMessageBoxes boxes;
    CShrinkwellDlg* dialog = nullptr;
    const shrinkwell::PhotoStep step = [&dialog, &why](const shrinkwell::PhotoLocation& photo) {
      shrinkwell::PhotoOutcome outcome;
      outcome.path = photo.path;
      outcome.width = outcome.height = 3000;
      if (photo.path.ends_with("big.jpg")) {
        outcome.status = shrinkwell::PhotoStatus::kDone;
        outcome.new_width = outcome.new_height = 1500;
        outcome.old_kb = 2048.0;
        outcome.new_kb = 1024.0;
      } else if (photo.path.ends_with("motion.jpg")) {
        outcome.status = shrinkwell::PhotoStatus::kPassed;
        outcome.pass_reason = shrinkwell::PassReason::kCannotCarry;
        outcome.uncarried = shrinkwell::UncarriedPart::kMotionVideo;
        outcome.detail = why;
      } else if (photo.path.ends_with("bad.jpg")) {
        outcome.status = shrinkwell::PhotoStatus::kReadFailed;
        outcome.detail = "Premature end of JPEG file";
        // A folder the walk could not open, reported as the engine reports it.
        dialog->Report().AddRow(shrinkwell::LogRow::Folder("/photos/locked"));
        dialog->Report().FolderFailed("/photos/locked", "Permission denied");
      } else {
        outcome.status = shrinkwell::PhotoStatus::kPassed;
      }
      return outcome;
    };
    CShrinkwellDlg dlg(boxes, step);
    dialog = &dlg;
    QSignalSpy ended(&dlg, &CShrinkwellDlg::RunEnded);
    dlg.FolderTree()->SelectFolder(dir.path());
    boxes.Answer(BoxAnswer::kYes);
    Click(dlg, IDC_START);
    QVERIFY(ended.wait());

    QCOMPARE(StateOf(dlg), kIdle);
    QVERIFY(dlg.Progress()->isVisibleTo(&dlg));
    QVERIFY2(dlg.Progress()->Text().startsWith(
                 "完成：已缩小 1 张，跳过 2 张（含 1 张有新图片无法保留的部分），失败 2 个（含 1 "
                 "个文件夹），用时 0:0"),
             qPrintable(dlg.Progress()->Text()));
    QVERIFY(!dlg.Progress()->Bar()->isVisibleTo(&dlg));
    const QString bad = "[ERROR] " + folder.filePath("bad.jpg") + " Can not Read!";
    QCOMPARE(dlg.RunLog()->FailedLines(), (QStringList{"/photos/locked", bad}));
    const QStringList lines = dlg.RunLog()->Lines();
    const QString small = "[PASS] " + folder.filePath("small.jpg") + ", 3000, 3000";
    const QString motion = "[PASS] " + folder.filePath("motion.jpg") + ", 3000, 3000";
    const QAbstractItemModel* log = dlg.RunLog()->View()->model();
    QCOMPARE(log->index(int(lines.indexOf(small)), 0).data(Qt::ToolTipRole).toString(), small);
    QVERIFY(log->index(int(lines.indexOf(motion)), 0)
                .data(Qt::ToolTipRole)
                .toString()
                .startsWith(motion + "\n跳过：这是一张动态照片，新图片的格式装不下它的视频"));
    // Why the photo failed: in its tooltip, and in the line under the log once it is chosen.
    const QString badReason = "无法读取这张照片：Premature end of JPEG file";
    const QModelIndex badRow = log->index(int(lines.indexOf(bad)), 0);
    QCOMPARE(badRow.data(Qt::ToolTipRole).toString(), bad + "\n" + badReason);

    Click(dlg, IDC_VIEW_LOG);
    QCOMPARE(StateOf(dlg), kIdleLog);
    QCOMPARE(dlg.RunLog()->View()->currentIndex().data().toString(), "/photos/locked");
    QVERIFY(!dlg.RunLog()->Detail()->isHidden());
    QCOMPARE(dlg.RunLog()->Detail()->text(), "无法打开此文件夹：Permission denied");
    dlg.RunLog()->View()->setCurrentIndex(badRow);
    QCOMPARE(dlg.RunLog()->Detail()->text(), badReason);
    dlg.RunLog()->View()->setCurrentIndex(log->index(int(lines.indexOf(small)), 0));
    QVERIFY(dlg.RunLog()->Detail()->isHidden());  // a photo passed by the run's own rule
    QCOMPARE(dlg.GetDlgItem(IDC_VIEW_LOG)->property("text").toString(), "查看文件列表(&L)");
    Click(dlg, IDC_VIEW_LOG);
    QCOMPARE(StateOf(dlg), kIdle);
    QCOMPARE(dlg.GetDlgItem(IDC_VIEW_LOG)->property("text").toString(), "查看日志(&L)");

    // The next Start clears the summary: the strip shows the new run's bar.
    boxes.Answer(BoxAnswer::kYes);
    Click(dlg, IDC_START);
    QVERIFY(dlg.Progress()->Bar()->isVisibleTo(&dlg));
    QVERIFY(!dlg.GetDlgItem(IDC_VIEW_LOG)->isVisibleTo(&dlg));
    QVERIFY(ended.wait());
  }

  // While the Stop question is open no new photo begins; photos already begun end. Yes
  // then stops the run with only those; No lets it go on to the end.
  void runIsHeldWhileStopIsAsked_data() {
    QTest::addColumn<BoxAnswer>("answer");
    QTest::addColumn<bool>("stopped");
    QTest::newRow("yes") << BoxAnswer::kYes << true;
    QTest::newRow("no") << BoxAnswer::kNo << false;
  }
  void runIsHeldWhileStopIsAsked() {
    QFETCH(BoxAnswer, answer);
    QFETCH(bool, stopped);
    QTemporaryDir dir;
    const int jobs = shrinkwell::DefaultJobs();
    const int photos = jobs + 3;
    for (int i = 0; i < photos; ++i) {
      QFile photo(QDir(dir.path()).filePath(QStringLiteral("p%1.jpg").arg(i)));
      QVERIFY(photo.open(QIODevice::WriteOnly));
    }
    StepGate gate;
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes, gate.Step());
    QSignalSpy ended(&dlg, &CShrinkwellDlg::RunEnded);
    dlg.FolderTree()->SelectFolder(dir.path());
    boxes.Answer(BoxAnswer::kYes);
    Click(dlg, IDC_START);
    QVERIFY(gate.WaitForBegun(jobs));  // every job holds a photo at the gate

    bool begunEnded = false;
    bool nothingNewBegun = false;
    boxes.replies.push_back([&] {
      gate.Open();
      begunEnded = gate.WaitForEnded(jobs);
      // Without the hold the freed jobs would take the next photos at once.
      nothingNewBegun = !gate.WaitForBegun(jobs + 1, std::chrono::milliseconds(500));
      return answer;
    });
    Click(dlg, IDC_STOP);
    QVERIFY(begunEnded);
    QVERIFY(nothingNewBegun);
    QVERIFY(ended.wait());
    QCOMPARE(gate.Begun(), stopped ? jobs : photos);
    QCOMPARE(StateOf(dlg), stopped ? kIdleStopped : kIdle);
    QVERIFY2(
        dlg.Progress()->Text().startsWith(QStringLiteral("%1：已缩小 0 张，跳过 %2 张，失败 0 个，")
                                              .arg(stopped ? "已停止" : "完成")
                                              .arg(stopped ? jobs : photos)),
        qPrintable(dlg.Progress()->Text()));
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
    QVERIFY2(boxes.calls[0].text.startsWith(kConfirmPrefix + m_dir.path() + "\n\n本次将：\n"),
             qPrintable(boxes.calls[0].text));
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
    QTest::addColumn<QString>("summary");
    QTest::newRow("yes") << BoxAnswer::kYes << kStopping << kIdleStopped << "已停止：";
    QTest::newRow("no") << BoxAnswer::kNo << kRunning << kIdle << "完成：";
  }
  void stopDuringARun() {
    QFETCH(BoxAnswer, answer);
    QFETCH(QString, afterStop);
    QFETCH(QString, afterRun);
    QFETCH(QString, summary);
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
    QVERIFY(dlg.Progress()->Text().startsWith(summary));
  }

  // Stop answered Yes after the photo begun before the question has ended: the run, held
  // behind the question, ends after the answer, stopped, with that photo's line logged.
  void stopAnsweredAfterThePhotosEnded() {
    StepGate gate;
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes, gate.Step());
    QSignalSpy ended(&dlg, &CShrinkwellDlg::RunEnded);
    ChooseFolder(dlg);
    boxes.Answer(BoxAnswer::kYes);
    Click(dlg, IDC_START);
    QVERIFY(gate.WaitForBegun(1));
    boxes.replies.push_back([&] {
      gate.Open();
      return gate.WaitForEnded(1) ? BoxAnswer::kYes : BoxAnswer::kNo;
    });
    Click(dlg, IDC_STOP);
    QVERIFY(ended.wait());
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
