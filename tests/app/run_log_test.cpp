// The run log keeps its lines in sorted order, whatever order they are added in.
#include "widgets/run_log.h"

#include <QListView>
#include <QScrollBar>
#include <QtTest>

using namespace shrinkwell::app;

class RunLogTest : public QObject {
  Q_OBJECT

 private slots:
  void sortsAddedLines_data() {
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("outcome lines") << QStringList{"[PASS] b", "[DONE] c", "[ERROR] a"}
                                   << QStringList{"[DONE] c", "[ERROR] a", "[PASS] b"};
    QTest::newRow("case does not count")
        << QStringList{"b", "A", "c", "B"} << QStringList{"A", "b", "B", "c"};
    QTest::newRow("folder before its photos")
        << QStringList{"/p/x.jpg", "/p", "/p/a.jpg"} << QStringList{"/p", "/p/a.jpg", "/p/x.jpg"};
    QTest::newRow("equal lines keep their order")
        << QStringList{"x", "X", "x"} << QStringList{"x", "X", "x"};
  }
  void sortsAddedLines() {
    QFETCH(QStringList, added);
    QFETCH(QStringList, listed);
    CRunLog oneByOne(nullptr);
    for (const QString& line : added) oneByOne.AddLine(line);
    QCOMPARE(oneByOne.Lines(), listed);
    CRunLog inOneBatch(nullptr);
    inOneBatch.AddLines(added);
    QCOMPARE(inOneBatch.Lines(), listed);
  }

  // A batch large enough to be merged rather than inserted line by line lands in the same
  // order, and the line that was current stays current.
  void mergesALargeBatch() {
    QStringList lines;
    for (int i = 0; i < 300; ++i) {
      const int n = (i * 7919) % 101;  // out of order
      lines << QStringLiteral("%1 line %2").arg(i % 3 == 0 ? "[DONE]" : "[pass]").arg(n);
    }
    // Later batches repeat earlier lines, as they are and in other case: equal lines.
    QStringList again;
    for (int i = 0; i < 300; i += 4) again << lines[i].toUpper() << lines[i];
    const QList<QStringList> batches{lines.mid(0, 40), lines.mid(40, 200) + again.mid(0, 60),
                                     again.mid(60) + lines.mid(240)};
    CRunLog oneByOne(nullptr);
    for (const QStringList& batch : batches) {
      for (const QString& line : batch) oneByOne.AddLine(line);
    }
    CRunLog merged(nullptr);
    merged.AddLines(batches[0]);
    const QModelIndex current = merged.View()->model()->index(7, 0);
    merged.View()->setCurrentIndex(current);
    const QString currentLine = current.data().toString();
    merged.AddLines(batches[1]);
    merged.AddLines(batches[2]);
    QCOMPARE(merged.Lines(), oneByOne.Lines());
    QCOMPARE(merged.View()->currentIndex().data().toString(), currentLine);
    QVERIFY(merged.View()->currentIndex().row() != 7);
  }

  // A line wider than the log gives up the middle of its path: its tag, the photo's name,
  // its sides and its saving stay in view at any width; it is its row's tooltip whole.
  void wideLinesKeepTheirSidesAndSaving_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("narrow") << 320;
    QTest::newRow("middling") << 480;
    QTest::newRow("wide enough") << 2000;
  }
  void wideLinesKeepTheirSidesAndSaving() {
    QFETCH(int, width);
    const QString path = "/home/user/照片/" + QString(40, u'x') + "/IMG_1.jpg";
    const QString tail = ", 4000, 3000 => 2000, 1500, 节省: 2345.678 KB";
    const QString wide = "[DONE] " + path + tail;
    const QFontMetrics metrics(QApplication::font());
    const QString shown = CRunLog::ElidedLine(wide, 7, path.size(), metrics, width);
    QVERIFY2(shown.startsWith("[DONE] /") && shown.endsWith("IMG_1.jpg" + tail) ||
                 metrics.horizontalAdvance(wide) > width && shown.endsWith(tail),
             qPrintable(shown));
    if (metrics.horizontalAdvance(wide) <= width) {
      QCOMPARE(shown, wide);
    } else {
      QVERIFY(shown.contains(u'…'));
      // Where even the sides and saving overflow, only they and the mark are left.
      QVERIFY(metrics.horizontalAdvance(shown) <= width || shown == "[DONE] …" + tail);
    }

    CRunLog log(nullptr);
    log.resize(width, 200);
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    log.AddRows({CLogRow{.text = wide, .pathStart = 7, .pathLength = path.size()}});
    QListView* view = log.View();
    QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
    QVERIFY(view->visualRect(view->model()->index(0, 0)).width() <= view->viewport()->width());
    QCOMPARE(view->model()->index(0, 0).data(Qt::ToolTipRole).toString(), wide);
  }

  // What makes a row a failure comes with it, or by its folder's path, never from its text:
  // a folder named like a failure line is none, and the same text twice is marked once.
  void failuresAreMarkedNotReadFromTheText() {
    CRunLog log(nullptr);
    log.AddRows({CLogRow{.text = "[ERROR] fake", .folder = "/p/[ERROR] fake"},
                 CLogRow{.text = "/p/a", .folder = "/p/a"}, CLogRow{.text = "/p/a"},
                 CLogRow{.text = "[ERROR] /p/b.jpg Can not Read!", .bFailed = true},
                 CLogRow{.text = "[PASS] /p/c.jpg, 1, 1", .reason = "why"}});
    log.MarkFailedFolder("/p/a", "Permission denied");
    QCOMPARE(log.FailedLines(), (QStringList{"/p/a", "[ERROR] /p/b.jpg Can not Read!"}));
    const QAbstractItemModel* model = log.View()->model();
    QCOMPARE(model->index(log.Lines().indexOf("[PASS] /p/c.jpg, 1, 1"), 0)
                 .data(Qt::ToolTipRole)
                 .toString(),
             "[PASS] /p/c.jpg, 1, 1\nwhy");
  }

  void clearingRemovesEveryLine() {
    CRunLog log(nullptr);
    for (const char* line : {"b", "a", "c"}) log.AddLine(QString::fromUtf8(line));
    log.ClearLines();
    QCOMPARE(log.LineCount(), 0);
  }
};

QTEST_MAIN(RunLogTest)
#include "run_log_test.moc"
