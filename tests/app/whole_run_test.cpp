// A whole run over a small folder of real photos, through the dialog and the engine.
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include "fake_message_boxes.h"
#include "widgets/folder_tree.h"
#include "identity/resource_ids.h"
#include "dialog/options_dlg.h"
#include "widgets/run_log.h"
#include "widgets/run_progress.h"
#include "dialog/shrinkwell_dlg.h"
#include "text_format.h"

using namespace shrinkwell::app;
using shrinkwell::app::testing::CFakeMessageBoxes;

namespace {

// A photo with some detail, so that the scaled copy is clearly smaller.
void WritePhoto(const QString& path, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) row[x] = qRgb((x * 7) % 256, (y * 5) % 256, (x ^ y) % 256);
  }
  QVERIFY(image.save(path, nullptr, 95));
}

double SizeKB(const QString& path) { return QFileInfo(path).size() / 1024.0; }

QByteArray Bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Overwriting, with the original to the Trash when `trash`, as the person would choose it.
void ChooseOverwrite(CShrinkwellDlg& dlg, bool trash) {
  qobject_cast<QCheckBox*>(dlg.GetDlgItem(IDC_OVERWRITE))->setChecked(true);
  QTimer::singleShot(0, &dlg, [trash] {
    auto* options = qobject_cast<COptionsDlg*>(QApplication::activeModalWidget());
    if (options == nullptr) return;
    options->findChild<QCheckBox*>(QStringLiteral("trash"))->setChecked(trash);
    options->accept();
  });
  QTest::keyClick(&dlg, Qt::Key_O, Qt::AltModifier);
}

}  // namespace

class WholeRunTest : public QObject {
  Q_OBJECT

 private slots:
  void runsAFolderToTheEnd() {
    QTemporaryDir dir;
    const QDir folder(dir.path());
    WritePhoto(folder.filePath("a.jpg"), 2400, 1800);
    WritePhoto(folder.filePath("b.png"), 1000, 800);
    QFile text(folder.filePath("c.jpg"));
    QVERIFY(text.open(QIODevice::WriteOnly) && text.write("not a photo") > 0);
    text.close();
    const double oldKB = SizeKB(folder.filePath("a.jpg"));

    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    QSignalSpy ended(&dlg, &CShrinkwellDlg::RunEnded);
    dlg.FolderTree()->SelectFolder(dir.path());
    qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_SCALE))->setText("0.5");
    boxes.Answer(BoxAnswer::kYes);
    qobject_cast<QPushButton*>(dlg.GetDlgItem(IDC_START))->click();
    QVERIFY(ended.wait(60000));

    const double savedKB = oldKB - SizeKB(folder.filePath("a.jpg.small.jpg"));
    QVERIFY(savedKB > 0);
    QCOMPARE(dlg.SavedKB(), savedKB);
    QCOMPARE(qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_SAVED))->text(),
             QString::fromStdString(shrinkwell::FormatSavedText(savedKB)));

    const QString done = QStringLiteral("[DONE] %1, 2400, 1800 => 1200, 900, 节省: %2 KB")
                             .arg(folder.filePath("a.jpg"),
                                  QString::fromStdString(shrinkwell::FormatFixed(savedKB, 3)));
    QStringList expected{dir.path(),
                         ".jpg|.png|.jpeg",
                         "缩放比例: 0.50, 最小宽_高: 2000, 覆盖: 0, 递归处理子目录: 0",
                         "宽度或高度大于2000, 将进行处理.",
                         dir.path(),
                         done,
                         "[PASS] " + folder.filePath("b.png") + ", 1000, 800",
                         "[ERROR] " + folder.filePath("c.jpg") + " Can not Read!"};
    QStringList lines = dlg.RunLog()->Lines();
    QCOMPARE(lines.size(), expected.size());
    std::sort(lines.begin(), lines.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(lines, expected);
    QVERIFY(!dlg.IsRunning());
    QVERIFY(dlg.GetDlgItem(IDC_START)->isEnabled());
  }

  // 试运行: the same run and lines as 转换, its question saying that nothing will be
  // written, and nothing written or changed, beside the photos or over them.
  void dryRunWritesNothing_data() {
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("beside the photo") << false;
    QTest::newRow("over the photo") << true;
  }
  void dryRunWritesNothing() {
    QFETCH(bool, overwrite);
    QTemporaryDir dir;
    const QDir folder(dir.path());
    WritePhoto(folder.filePath("a.jpg"), 2400, 1800);
    const QFileInfo before(folder.filePath("a.jpg"));
    QFile original(before.filePath());
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();

    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    QSignalSpy ended(&dlg, &CShrinkwellDlg::RunEnded);
    dlg.FolderTree()->SelectFolder(dir.path());
    qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_SCALE))->setText("0.5");
    qobject_cast<QCheckBox*>(dlg.GetDlgItem(IDC_OVERWRITE))->setChecked(overwrite);
    boxes.Answer(BoxAnswer::kYes);
    qobject_cast<QPushButton*>(dlg.GetDlgItem(IDC_DRY_RUN))->click();
    QVERIFY(ended.wait(60000));

    QCOMPARE(boxes.calls.size(), 1u);
    QVERIFY2(boxes.calls[0].text.contains("不会写入、改动或删除任何文件"),
             qPrintable(boxes.calls[0].text));
    QVERIFY(dlg.RunSettings().m_bDryRun);
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"a.jpg"});
    QFile after(before.filePath());
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), bytes);
    QCOMPARE(QFileInfo(before.filePath()).lastModified(), before.lastModified());
    const QStringList lines = dlg.RunLog()->Lines();
    QVERIFY2(std::any_of(lines.begin(), lines.end(),
                         [&](const QString& line) {
                           return line.startsWith("[DONE] " + folder.filePath("a.jpg") +
                                                  ", 2400, 1800 => 1200, 900, 节省: ");
                         }),
             qPrintable(lines.join('\n')));
    QVERIFY(dlg.GetDlgItem(IDC_DRY_RUN)->isEnabled());
    // A 转换 after it writes as ever: the dry run was that run's alone.
    boxes.Answer(BoxAnswer::kYes);
    qobject_cast<QPushButton*>(dlg.GetDlgItem(IDC_START))->click();
    QVERIFY(ended.wait(60000));
    QVERIFY(!dlg.RunSettings().m_bDryRun);
  }

  // The quality chosen in the options dialog reaches the encoder: a lower quality writes a
  // smaller copy of the same photo than the default does.
  void writesAtTheChosenQuality() {
    QTemporaryDir dir;
    const QString photo = QDir(dir.path()).filePath("a.jpg");
    const QString copy = photo + ".small.jpg";
    WritePhoto(photo, 1600, 1200);
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    QSignalSpy ended(&dlg, &CShrinkwellDlg::RunEnded);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.FolderTree()->SelectFolder(dir.path());
    qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_SIDE_THRESHOLD))->setText("1000");
    const auto run = [&] {
      boxes.Answer(BoxAnswer::kYes);
      qobject_cast<QPushButton*>(dlg.GetDlgItem(IDC_START))->click();
      QVERIFY(ended.wait(60000));
    };
    run();
    const qint64 atDefault = QFileInfo(copy).size();
    QVERIFY(QFile::remove(copy));
    QTimer::singleShot(0, &dlg, [] {
      QWidget* options = QApplication::activeModalWidget();
      if (options == nullptr) return;
      options->findChild<QSpinBox*>("quality")->setValue(20);
      qobject_cast<QDialog*>(options)->accept();
    });
    QTest::keyClick(&dlg, Qt::Key_O, Qt::AltModifier);
    QCOMPARE(dlg.Settings().m_nQuality, 20);
    run();
    QVERIFY(atDefault > 0);
    QVERIFY2(
        QFileInfo(copy).size() < atDefault * 3 / 4,
        qPrintable(QStringLiteral("%1 against %2").arg(QFileInfo(copy).size()).arg(atDefault)));
  }

  // After a run with the Trash the strip offers 撤销: the original comes back and leaves the
  // Trash. A run without it is not offered, and its confirmation said it cannot be undone.
  void undoesARunWithTheTrash_data() {
    QTest::addColumn<bool>("trash");
    QTest::newRow("with the Trash") << true;
    QTest::newRow("without the Trash") << false;
  }
  void undoesARunWithTheTrash() {
    QFETCH(bool, trash);
    QTemporaryDir dir, home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    const auto restore = qScopeGuard([] { qunsetenv("XDG_DATA_HOME"); });
    const QString photo = QDir(dir.path()).filePath("a.jpg");
    WritePhoto(photo, 2400, 1800);
    const QByteArray original = Bytes(photo);

    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    QSignalSpy ended(&dlg, &CShrinkwellDlg::RunEnded);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.FolderTree()->SelectFolder(dir.path());
    qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_SCALE))->setText("0.5");
    ChooseOverwrite(dlg, trash);
    boxes.Answer(BoxAnswer::kYes);
    qobject_cast<QPushButton*>(dlg.GetDlgItem(IDC_START))->click();
    QVERIFY(ended.wait(60000));
    QVERIFY(boxes.calls[0].text.contains(trash ? "可在本窗口点\"撤销\"放回原处" : "覆盖后无法撤销"));
    QVERIFY(Bytes(photo) != original);
    QCOMPARE(dlg.GetDlgItem(IDC_UNDO)->isVisible(), trash);
    if (!trash) return;

    boxes.Answer(BoxAnswer::kYes);
    qobject_cast<QPushButton*>(dlg.GetDlgItem(IDC_UNDO))->click();
    QVERIFY(ended.wait(60000));
    QCOMPARE(Bytes(photo), original);
    QVERIFY(QDir(home.path() + "/Trash/files").isEmpty());
    QVERIFY(!dlg.GetDlgItem(IDC_UNDO)->isVisible());
    QVERIFY(dlg.Progress()->Text().startsWith("撤销完成: 恢复 1 张原图"));
  }
};

QTEST_MAIN(WholeRunTest)
#include "whole_run_test.moc"
