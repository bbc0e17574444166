// The progress of a run: the bar's texts and share from the counts, and the bar and the title
// over a small run through the dialog.
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include "fake_message_boxes.h"
#include "widgets/folder_tree.h"
#include "identity/resource_ids.h"
#include "widgets/run_log.h"
#include "widgets/run_progress.h"
#include "dialog/shrinkwell_dlg.h"
#include "step_gate.h"

using namespace shrinkwell::app;
using shrinkwell::app::testing::CFakeMessageBoxes;
using shrinkwell::app::testing::StepGate;

namespace {

const QString kCaption = QStringLiteral("瘦影工坊--明川软件科技 https://mcsoft.example/");

}  // namespace

class RunProgressTest : public QObject {
  Q_OBJECT

 private slots:
  void describesTheCounts_data() {
    QTest::addColumn<long>("handled");
    QTest::addColumn<long>("found");
    QTest::addColumn<bool>("counted");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::newRow("nothing yet") << 0L << 0L << false << 0.0 << -1
                                 << "已处理 0 张照片，仍在清点（已找到 0 张）"
                                 << "0 张 - " + kCaption;
    QTest::newRow("still counting")
        << 1200L << 4000L << false << 10.0 << -1
        << "已处理 1,200 张照片，仍在清点（已找到 4,000 张），120.0 张/秒"
        << "1,200 张 - " + kCaption;
    QTest::newRow("counted") << 1200L << 5000L << true << 10.0 << 24
                             << "1,200 / 5,000 张照片，120.0 张/秒，剩余 0:32"
                             << "24% - " + kCaption;
    QTest::newRow("an hour left") << 10L << 7210L << true << 5.0 << 0
                                  << "10 / 7,210 张照片，2.0 张/秒，剩余 1:00:00"
                                  << "0% - " + kCaption;
    QTest::newRow("too early for a rate") << 3L << 10L << true << 0.2 << 30 << "3 / 10 张照片"
                                          << "30% - " + kCaption;
    QTest::newRow("all handled") << 10L << 10L << true << 4.0 << 100
                                 << "10 / 10 张照片，2.5 张/秒，剩余 0:00"
                                 << "100% - " + kCaption;
    QTest::newRow("nothing found") << 0L << 0L << true << 1.0 << 100 << "0 / 0 张照片"
                                   << "100% - " + kCaption;
  }
  void describesTheCounts() {
    QFETCH(long, handled);
    QFETCH(long, found);
    QFETCH(bool, counted);
    QFETCH(double, seconds);
    QFETCH(int, percent);
    QFETCH(QString, text);
    QFETCH(QString, title);
    RunProgress progress;
    progress.handled = handled;
    progress.found = found;
    progress.counted = counted;
    QCOMPARE(ProgressPercent(progress), percent);
    QCOMPARE(ProgressText(progress, seconds), text);
    QCOMPARE(TitleWithProgress(kCaption, progress), title);

    CRunProgress bar(nullptr);
    bar.Show(progress, seconds);
    QCOMPARE(bar.Text(), text);
    if (counted) {
      QCOMPARE(bar.Bar()->maximum(), int(std::max(found, 1L)));
      QCOMPARE(bar.Bar()->value(), found == 0 ? 1 : int(handled));
    } else {
      QCOMPARE(bar.Bar()->maximum(), 0);  // busy
    }
  }

  // Three photos: the bar and the title while the photos wait, once the count is known, and
  // after the run.
  void followsARun() {
    QTemporaryDir dir;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
      QFile file(QDir(dir.path()).filePath(name));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    StepGate gate;
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes, gate.Step());
    QSignalSpy ended(&dlg, &CShrinkwellDlg::RunEnded);
    dlg.FolderTree()->SelectFolder(dir.path());
    QCOMPARE(dlg.windowTitle(), kCaption);
    boxes.Answer(BoxAnswer::kYes);
    qobject_cast<QPushButton*>(dlg.GetDlgItem(IDC_START))->click();
    CRunProgress* progress = dlg.Progress();
    QVERIFY(progress->isVisibleTo(&dlg));
    QVERIFY(dlg.windowTitle().endsWith(" - " + kCaption));

    // The count as the engine's count-ahead walk reports it; no photo has ended yet.
    dlg.Report().PhotosFound(3, true);
    QCOMPARE(dlg.windowTitle(), "0% - " + kCaption);
    QCOMPARE(progress->Bar()->maximum(), 3);
    QCOMPARE(progress->Bar()->value(), 0);
    QCOMPARE(progress->Text(), "0 / 3 张照片");

    gate.Open();
    QVERIFY(ended.wait());
    QCOMPARE(dlg.windowTitle(), kCaption);
    QCOMPARE(progress->Bar()->value(), 3);
    QCOMPARE(progress->Bar()->maximum(), 3);
    // The strip stays, with the run's summary in place of the bar.
    QVERIFY(progress->isVisibleTo(&dlg));
    QVERIFY(!progress->Bar()->isVisibleTo(&dlg));
    QVERIFY(progress->Text().startsWith("完成：已缩小 0 张，跳过 3 张，失败 0 个，用时 "));
  }

  void summarisesARun_data() {
    QTest::addColumn<RunProgress>("progress");
    QTest::addColumn<RunEnd>("end");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    RunProgress ok;
    ok.handled = 1250;
    ok.done = 1200;
    ok.passed = 50;
    QTest::newRow("finished") << ok << RunEnd::kFinished << 7.2
                              << "完成：已缩小 1,200 张，跳过 50 张，失败 0 个，用时 0:07";
    RunProgress failed = ok;
    failed.failed = 3;
    QTest::newRow("stopped with failures")
        << failed << RunEnd::kStopped << 3725.0
        << "已停止：已缩小 1,200 张，跳过 50 张，失败 3 个，用时 1:02:05";
    failed.failed = 4;
    failed.failedFolders = 1;
    QTest::newRow("a folder not opened")
        << failed << RunEnd::kFinished << 61.0
        << "完成：已缩小 1,200 张，跳过 50 张，失败 4 个（含 1 个文件夹），用时 1:01";
    RunProgress uncarried = ok;
    uncarried.uncarried = 20;
    QTest::newRow("passed by, a part not carried")
        << uncarried << RunEnd::kFinished << 7.2
        << "完成：已缩小 1,200 张，跳过 50 张（含 20 张有新图片无法保留的部分），失败 0 个，用时 "
           "0:07";
    // A second run over 26 photos with 24 outputs beside them.
    RunProgress again;
    again.handled = 50;
    again.passed = 50;
    again.upToDate = 24;
    again.earlierOutputs = 24;
    QTest::newRow("again beside")
        << again << RunEnd::kFinished << 1.0
        << "完成：已缩小 0 张，跳过 26 张，失败 0 个，用时 0:01；24 张的输出已是最新（选项“再次缩小"
           "以前生成的图片”可重新缩小）；另有 24 个先前的输出文件，未计为照片";
    RunProgress inPlace;
    inPlace.handled = 26;
    inPlace.done = 1;
    inPlace.passed = 25;
    inPlace.shrunkBefore = 25;
    QTest::newRow("shrunk in place before")
        << inPlace << RunEnd::kFinished << 1.0
        << "完成：已缩小 1 张，跳过 25 张，失败 0 个，用时 0:01；25 张此前已由本程序缩小（选项“再次"
           "缩小以前生成的图片”可重新缩小）";
  }
  void summarisesARun() {
    QFETCH(RunProgress, progress);
    QFETCH(RunEnd, end);
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(SummaryText(progress, end, seconds), text);
  }
};

QTEST_MAIN(RunProgressTest)
#include "run_progress_test.moc"
