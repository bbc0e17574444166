// The adapter between a run and the window: the run's threads hand their reports over
// without waiting for the window, the window takes them in a few batches, and the run's end
// comes only after every report has been shown; failures are counted, and the run's threads
// wait at StopRequested while the window holds the run.
#include <QtTest>
#include <future>
#include <thread>

#include "adapter/run_adapter.h"

using namespace shrinkwell::app;

namespace {

// Records the control operations in the order the window thread makes them.
class RecordingControls final : public CRunControls {
 public:
  void AddLogRows(const QList<CLogRow>& rows) override {
    ++batches;
    for (const CLogRow& row : rows) {
      lines << row.text;
      if (!row.reason.isEmpty()) passReasons << row.text + u'|' + row.reason;
      if (row.bFailed) failedPhotos << row.text;
      if (!row.folder.isEmpty()) folders << row.folder;
    }
    events << QStringLiteral("lines");
  }
  void ShowSavedKB(double savedKB) override {
    saved = savedKB;
    events << QStringLiteral("saved");
  }
  void ShowProgress(const RunProgress& shown) override { progress = shown; }
  void MarkFolderFailed(const QString& folder, const QString& reason) override {
    failedFolders << folder + u'|' + reason;
  }
  void RepaintWindow() override { ++repaints; }
  void EndRun() override { events << QStringLiteral("end"); }

  QStringList lines;
  QStringList events;
  QStringList failedFolders;
  QStringList passReasons;  // line|reason of each row that carries one
  QStringList failedPhotos;
  QStringList folders;  // the folder of each folder's row
  int batches = 0;
  int repaints = 0;
  double saved = 0.0;
  RunProgress progress;
};

shrinkwell::PhotoOutcome Outcome(shrinkwell::PhotoStatus status) {
  shrinkwell::PhotoOutcome outcome;
  outcome.status = status;
  return outcome;
}

}  // namespace

class RunAdapterTest : public QObject {
  Q_OBJECT

 private slots:
  // A run of `photos` photos reported from a worker while the window thread serves nothing:
  // the worker gets through all of them; the window then shows them in few batches, and the
  // end only after the last line.
  void workersDoNotWaitForTheWindow_data() {
    QTest::addColumn<int>("photos");
    QTest::newRow("a few") << 3;
    QTest::newRow("twenty thousand") << 20000;
  }
  void workersDoNotWaitForTheWindow() {
    QFETCH(int, photos);
    RecordingControls controls;
    std::atomic<bool> stop{false};
    CRunAdapter adapter(controls, stop);
    adapter.BeginRun();

    auto reported = std::async(std::launch::async, [&] {
      adapter.PhotosFound(photos, true);
      for (int i = 0; i < photos; ++i) {
        shrinkwell::PhotoOutcome done = Outcome(shrinkwell::PhotoStatus::kDone);
        done.path = "p" + std::to_string(i);
        adapter.AddRow(shrinkwell::LogRow::Photo(done));
        adapter.ShowSaved(i + 1.0);
        adapter.Repaint();
        adapter.PhotoEnded(
            Outcome(i % 2 ? shrinkwell::PhotoStatus::kDone : shrinkwell::PhotoStatus::kPassed));
      }
    });
    // No event of the window thread has run: a worker that waited would still be waiting.
    QCOMPARE(reported.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    QCOMPARE(controls.lines.size(), 0);

    auto ended = std::async(std::launch::async, [&] { adapter.EndRun(); });
    while (ended.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    QCOMPARE(controls.lines.size(), photos);
    QCOMPARE(controls.lines.front(), "[DONE] p0, 0, 0 => 0, 0, 节省: 0.000 KB");
    QCOMPARE(controls.lines.back(),
             QStringLiteral("[DONE] p%1, 0, 0 => 0, 0, 节省: 0.000 KB").arg(photos - 1));
    QCOMPARE(controls.events.back(), "end");
    QCOMPARE(controls.events.count("end"), 1);
    QVERIFY(controls.batches <= 2);
    QVERIFY(controls.repaints <= 2);
    QCOMPARE(controls.saved, double(photos));
    QCOMPARE(controls.progress.handled, long(photos));
    QCOMPARE(controls.progress.done, long(photos / 2));
    QCOMPARE(controls.progress.found, long(photos));
    QVERIFY(controls.progress.counted);
  }

  // The settings check of Start speaks from the window thread: its lines show at once.
  void reportsOfTheWindowThreadShowAtOnce() {
    RecordingControls controls;
    std::atomic<bool> stop{false};
    CRunAdapter adapter(controls, stop);
    adapter.AddRow(shrinkwell::LogRow::Check("a"));
    QCOMPARE(controls.lines, QStringList{"a"});
    adapter.AddRow(shrinkwell::LogRow::Check("b"));
    QCOMPARE(controls.lines, (QStringList{"a", "b"}));
  }

  // Photos that failed and folders the walk could not open count as failures; a folder's
  // line is marked with its reason.
  void countsFailures_data() {
    QTest::addColumn<QList<int>>("statuses");  // PhotoStatus values, one per photo
    QTest::addColumn<int>("folders");          // folders that could not be opened
    QTest::addColumn<QList<long>>("counts");   // handled, done, passed, failed, failedFolders
    using S = shrinkwell::PhotoStatus;
    QTest::newRow("all well") << QList<int>{int(S::kDone), int(S::kPassed)} << 0
                              << QList<long>{2, 1, 1, 0, 0};
    QTest::newRow("read and save failed")
        << QList<int>{int(S::kReadFailed), int(S::kSaveFailed), int(S::kDone)} << 0
        << QList<long>{3, 1, 0, 2, 0};
    QTest::newRow("folders only") << QList<int>{} << 2 << QList<long>{0, 0, 0, 2, 2};
    QTest::newRow("both") << QList<int>{int(S::kReadFailed), int(S::kPassed)} << 1
                          << QList<long>{2, 0, 1, 2, 1};
  }
  void countsFailures() {
    QFETCH(QList<int>, statuses);
    using S = shrinkwell::PhotoStatus;
    QFETCH(int, folders);
    QFETCH(QList<long>, counts);
    RecordingControls controls;
    std::atomic<bool> stop{false};
    CRunAdapter adapter(controls, stop);
    adapter.BeginRun();
    auto reported = std::async(std::launch::async, [&] {
      for (int i = 0; i < folders; ++i) {
        adapter.AddRow(shrinkwell::LogRow::Folder("/photos/locked" + std::to_string(i)));
        adapter.FolderFailed("/photos/locked" + std::to_string(i), "Permission denied");
      }
      for (int status : statuses) {
        adapter.AddRow(shrinkwell::LogRow::Photo(Outcome(shrinkwell::PhotoStatus(status))));
        adapter.PhotoEnded(Outcome(shrinkwell::PhotoStatus(status)));
      }
    });
    reported.get();
    auto ended = std::async(std::launch::async, [&] { adapter.EndRun(); });
    while (ended.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    const RunProgress& p = controls.progress;
    QCOMPARE((QList<long>{p.handled, p.done, p.passed, p.failed, p.failedFolders}), counts);
    QCOMPARE(controls.failedFolders.size(), folders);
    QCOMPARE(controls.folders.size(), folders);
    // A photo's row is a failure by its status, whatever its line says.
    QCOMPARE(controls.failedPhotos.size(),
             statuses.count(int(S::kReadFailed)) + statuses.count(int(S::kSaveFailed)));
    if (folders > 0) {
      QCOMPARE(controls.failedFolders.front(),
               "/photos/locked0|无法打开此文件夹：Permission denied");
    }
  }

  // Of the photos passed by, only one whose output cannot carry a part of it is counted
  // apart; its row carries why, and so does the row of one no output within the size limit
  // could be made of.
  void marksPassesThatLeftUndoneWhatWasAsked() {
    RecordingControls controls;
    std::atomic<bool> stop{false};
    CRunAdapter adapter(controls, stop);
    adapter.BeginRun();
    auto reported = std::async(std::launch::async, [&] {
      int photo = 0;
      for (const auto reason :
           {shrinkwell::PassReason::kUnderThreshold, shrinkwell::PassReason::kCannotCarry,
            shrinkwell::PassReason::kOverSizeLimit}) {
        shrinkwell::PhotoOutcome outcome = Outcome(shrinkwell::PhotoStatus::kPassed);
        outcome.path = QStringLiteral("/p/m%1.jpg").arg(photo++).toStdString();
        outcome.width = 4000;
        outcome.height = 3000;
        outcome.pass_reason = reason;
        outcome.detail = "no room";
        // Said in the window's words, with the option that drops it.
        outcome.uncarried = shrinkwell::UncarriedPart::kUnknownTrailing;
        adapter.AddRow(shrinkwell::LogRow::Photo(outcome));
        adapter.PhotoEnded(outcome);
      }
    });
    reported.get();
    auto ended = std::async(std::launch::async, [&] { adapter.EndRun(); });
    while (ended.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    QCOMPARE(controls.progress.passed, 3L);
    QCOMPARE(controls.progress.uncarried, 1L);
    QCOMPARE(controls.passReasons.size(), 2);
    QVERIFY2(controls.passReasons[0].startsWith(
                 "[PASS] /p/m1.jpg, 4000, 3000|跳过：照片的图像数据之后附有本程序无法识别的数据，"
                 "照片保持原样。\n可在“选项”中勾选“去掉图像之后无法识别的数据”。"),
             qPrintable(controls.passReasons[0]));
    QVERIFY2(controls.passReasons[1].startsWith("[PASS] /p/m2.jpg, 4000, 3000|跳过：质量降到 40"),
             qPrintable(controls.passReasons[1]));
  }

  // While held, a run's thread waits at StopRequested and then takes the answer given while
  // it waited; the window thread is never held.
  void holdsTheRunsThreadsUntilLetGo_data() {
    QTest::addColumn<bool>("stopped");
    QTest::newRow("stop") << true;
    QTest::newRow("go on") << false;
  }
  void holdsTheRunsThreadsUntilLetGo() {
    QFETCH(bool, stopped);
    RecordingControls controls;
    std::atomic<bool> stop{false};
    CRunAdapter adapter(controls, stop);
    adapter.HoldRun(true);
    QVERIFY(!adapter.StopRequested());  // the window thread goes on
    auto asked = std::async(std::launch::async, [&] { return adapter.StopRequested(); });
    // Not answered while held (an adapter that did not hold answers false at once).
    QCOMPARE(asked.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    stop = stopped;
    adapter.HoldRun(false);
    QCOMPARE(asked.get(), stopped);
    // Let go, a run's thread asks without waiting.
    QCOMPARE(std::async(std::launch::async, [&] { return adapter.StopRequested(); }).get(),
             stopped);
  }

  void stopIsReadFromTheFlag() {
    RecordingControls controls;
    std::atomic<bool> stop{false};
    CRunAdapter adapter(controls, stop);
    QVERIFY(!adapter.StopRequested());
    stop = true;
    QVERIFY(adapter.StopRequested());
  }
};

QTEST_GUILESS_MAIN(RunAdapterTest)
#include "run_adapter_test.moc"
