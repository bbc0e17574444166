// The look before the run: made by the engine's own way with the settings of the moment, so
// that the bytes it shows are the bytes a run then writes; nothing written while it looks;
// asked again when a setting changes.
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "fake_message_boxes.h"
#include "widgets/file_list.h"
#include "widgets/folder_tree.h"
#include "dialog/preview_dlg.h"
#include "identity/resource_ids.h"
#include "dialog/shrinkwell_dlg.h"

using namespace shrinkwell::app;
using shrinkwell::app::testing::CFakeMessageBoxes;

namespace {

// A photo with detail, so that qualities and limits give different files.
void WritePhoto(const QString& path, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) row[x] = qRgb((x * 7) % 256, (y * 5) % 256, (x ^ y) % 256);
  }
  QVERIFY(image.save(path, nullptr, 95));
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class PreviewTest : public QObject {
  Q_OBJECT

 private slots:
  void showsTheBytesARunWrites_data() {
    QTest::addColumn<int>("format");  // the options' row: 0 JPEG, 1 WebP
    QTest::addColumn<QString>("maxSize");
    QTest::addColumn<QString>("copy");
    QTest::newRow("JPEG") << 0 << "" << "a.jpg.small.jpg";
    QTest::newRow("WebP") << 1 << "" << "a.jpg.small.webp";
    QTest::newRow("JPEG within 60K") << 0 << "60K" << "a.jpg.small.jpg";
  }
  void showsTheBytesARunWrites() {
    QFETCH(int, format);
    QFETCH(QString, maxSize);
    QFETCH(QString, copy);
    QTemporaryDir dir;
    const QDir folder(dir.path());
    WritePhoto(folder.filePath("a.jpg"), 1600, 1200);
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.FolderTree()->SelectFolder(dir.path());
    qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_SIDE_THRESHOLD))->setText("1000");
    qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_SCALE))->setText("0.5");
    QTimer::singleShot(0, &dlg, [&] {
      QWidget* options = QApplication::activeModalWidget();
      if (options == nullptr) return;
      options->findChild<QComboBox*>("format")->setCurrentIndex(format);
      options->findChild<QLineEdit*>("maxSize")->setText(maxSize);
      qobject_cast<QDialog*>(options)->accept();
    });
    QTest::keyClick(&dlg, Qt::Key_O, Qt::AltModifier);

    CFileList* list = dlg.FileList();
    list->ShowFolder(dir.path());
    QTRY_VERIFY(list->topLevelItemCount() > 0);
    list->setCurrentItem(list->findItems("a.jpg", Qt::MatchExactly).value(0));
    QCOMPARE(list->CurrentFilePath(), folder.filePath("a.jpg"));
    qobject_cast<QPushButton*>(dlg.GetDlgItem(IDC_PREVIEW))->click();
    CPreviewDlg* preview = dlg.Preview();
    QVERIFY(preview != nullptr && preview->isVisible());
    QSignalSpy made(&dlg.PreviewMaker(), &CPreviewMaker::Made);
    // Waiting for the look keeps the window's loop going: the look is made on a worker.
    QVERIFY(made.wait(30000));
    auto result = made.takeLast().at(0).value<PreviewResult>();
    QCOMPARE(result.outcome.status, shrinkwell::PhotoStatus::kDone);
    QCOMPARE(folder.entryList(QDir::Files), QStringList{"a.jpg"});  // nothing written
    QVERIFY(!result.original.isNull() && !result.result.isNull());
    QCOMPARE(result.result.size(), QSize(800, 600));
    QVERIFY(preview->Summary().contains(
        QStringLiteral("新图片 800×600，%1 字节").arg(QLocale(QLocale::Chinese, QLocale::China).toString(result.outputBytes))));
    if (!maxSize.isEmpty()) QVERIFY(result.outputBytes <= 60 * 1024);

    boxes.Answer(BoxAnswer::kYes);
    QSignalSpy ended(&dlg, &CShrinkwellDlg::RunEnded);
    qobject_cast<QPushButton*>(dlg.GetDlgItem(IDC_START))->click();
    QVERIFY(ended.wait(60000));
    const QByteArray written = ReadAll(folder.filePath(copy));
    QVERIFY(!written.isEmpty());
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(result.output.data()),
                        qsizetype(result.output.size())),
             written);
  }

  // A change of a field makes a new look: another scale, other sides.
  void followsTheSettings() {
    QTemporaryDir dir;
    const QDir folder(dir.path());
    WritePhoto(folder.filePath("a.jpg"), 1600, 1200);
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.FolderTree()->SelectFolder(dir.path());
    qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_SIDE_THRESHOLD))->setText("1000");
    CFileList* list = dlg.FileList();
    list->ShowFolder(dir.path());
    QTRY_VERIFY(list->topLevelItemCount() > 0);
    list->setCurrentItem(list->findItems("a.jpg", Qt::MatchExactly).value(0));
    QSignalSpy made(&dlg.PreviewMaker(), &CPreviewMaker::Made);
    qobject_cast<QPushButton*>(dlg.GetDlgItem(IDC_PREVIEW))->click();
    QVERIFY(made.wait(30000));
    QCOMPARE(made.takeLast().at(0).value<PreviewResult>().result.size(), QSize(1600, 1200));
    qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_SCALE))->setText("0.25");
    QVERIFY(made.wait(30000));
    QCOMPARE(made.takeLast().at(0).value<PreviewResult>().result.size(), QSize(400, 300));
    QCOMPARE(folder.entryList(QDir::Files), QStringList{"a.jpg"});
  }
};

QTEST_MAIN(PreviewTest)
#include "preview_test.moc"
