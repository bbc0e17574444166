// The run log keeps its lines in sorted order, whatever order they are added in.
#include "run_log.h"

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
    CRunLog log(nullptr);
    for (const QString& line : added) log.AddLine(line);
    QCOMPARE(log.Lines(), listed);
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
