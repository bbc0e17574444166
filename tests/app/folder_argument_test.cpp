// `shrinkwell [FOLDER]`: a folder on the command line opens the window on it (the tree
// expanded to it and selected, the folder field and the file list showing it); a file, a
// missing path or no argument leave the window as it always opens.
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QMimeData>
#include <QtTest>

#include "fake_message_boxes.h"
#include "widgets/file_list.h"
#include "startup/folder_argument.h"
#include "widgets/folder_tree.h"
#include "identity/resource_ids.h"
#include "dialog/shrinkwell_dlg.h"

using namespace shrinkwell::app;
using shrinkwell::app::testing::CFakeMessageBoxes;

class FolderArgumentTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir m_dir;

 private slots:
  void initTestCase() {
    QVERIFY(QDir(m_dir.path()).mkpath("相册/2019/旅行"));
    QFile file(QDir(m_dir.path()).filePath("相册/a.jpg"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QDir::setCurrent(m_dir.path());
  }

  // Arguments after the program's name (%1 is the test's folder) → the folder opened on.
  void opensTheWindowOnAFolder_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("opened");
    QTest::newRow("a folder") << QStringList{"%1/相册/2019"} << "%1/相册/2019";
    QTest::newRow("with a slash and dots")
        << QStringList{"%1/相册/./2019/旅行/../"} << "%1/相册/2019";
    QTest::newRow("relative to the working folder") << QStringList{"相册/2019"} << "%1/相册/2019";
    QTest::newRow("after --") << QStringList{"--", "%1/相册/2019"} << "%1/相册/2019";
    QTest::newRow("a file") << QStringList{"%1/相册/a.jpg"} << "";
    QTest::newRow("a missing path") << QStringList{"%1/相册/gone"} << "";
    QTest::newRow("an empty argument") << QStringList{""} << "";
    QTest::newRow("no argument") << QStringList{} << "";
  }
  void opensTheWindowOnAFolder() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, opened);
    opened.replace("%1", m_dir.path());
    QStringList commandLine{"shrinkwell"};
    for (const QString& argument : arguments)
      commandLine << QString(argument).replace("%1", m_dir.path());

    const QString folder = FolderArgument(commandLine);
    QCOMPARE(folder, opened);
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    if (!folder.isEmpty()) dlg.OpenFolder(folder);

    const auto* field = qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_FOLDER));
    QCOMPARE(field->text(), opened);
    QCOMPARE(field->toolTip(), opened);  // a path longer than the field is read whole there
    QCOMPARE(QString::fromStdString(dlg.Settings().m_strFolder), opened);
    CFolderTree* tree = dlg.FolderTree();
    QCOMPARE(tree->GetItemPath(), opened);
    QCOMPARE(dlg.FileList()->Folder(), opened.isEmpty() ? DesktopFolderPath() : opened);
    if (!opened.isEmpty()) {
      const QTreeWidgetItem* item = tree->currentItem();
      for (const QTreeWidgetItem* above = item->parent(); above; above = above->parent()) {
        QVERIFY(above->isExpanded());
      }
    }
    QVERIFY(boxes.calls.empty());
  }

  // A drop onto the window (%1 is the test's folder) → the folder chosen in the tree, or
  // nothing taken.
  void dropChoosesTheFolder_data() {
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("a folder") << QStringList{"file://%1/相册/2019"} << "%1/相册/2019";
    QTest::newRow("a file: its folder") << QStringList{"file://%1/相册/a.jpg"} << "%1/相册";
    QTest::newRow("two folders") << QStringList{"file://%1/相册", "file://%1/相册/2019"} << "";
    QTest::newRow("a missing path") << QStringList{"file://%1/相册/gone"} << "";
    QTest::newRow("a web address") << QStringList{"https://mcsoft.example/"} << "";
  }
  void dropChoosesTheFolder() {
    QFETCH(QStringList, urls);
    QFETCH(QString, chosen);
    chosen.replace("%1", m_dir.path());
    auto* data = new QMimeData;  // owned by the drop, as a real drag's is
    QList<QUrl> dropped;
    for (const QString& url : urls) dropped << QUrl(QString(url).replace("%1", m_dir.path()));
    data->setUrls(dropped);
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    QVERIFY(dlg.acceptDrops());
    const QPoint at(dlg.width() / 2, dlg.height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&dlg, &enter);
    QCOMPARE(enter.isAccepted(), !chosen.isEmpty());
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&dlg, &drop);
    delete data;
    QCOMPARE(QString::fromStdString(dlg.Settings().m_strFolder), chosen);
    QCOMPARE(dlg.FolderTree()->GetItemPath(), chosen);
    QCOMPARE(qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_FOLDER))->text(), chosen);
    if (!chosen.isEmpty()) QCOMPARE(dlg.FileList()->Folder(), chosen);
  }

  // A folder name wider than the tree is not cut short: the tree scrolls sideways to it.
  void longNamesAreNotCutShort() {
    const QString name =
        QString(3, u'x') + QStringLiteral("二〇一九年夏天在海边度过的一个星期的照片");
    QVERIFY(QDir(m_dir.path()).mkpath(name));
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.OpenFolder(QDir(m_dir.path()).filePath(name));
    CFolderTree* tree = dlg.FolderTree();
    const QTreeWidgetItem* item = tree->currentItem();
    QCOMPARE(item->text(0), name);
    const int nameEnd =
        tree->visualItemRect(item).left() + tree->fontMetrics().horizontalAdvance(name);
    QTRY_VERIFY(tree->header()->sectionSize(0) >= nameEnd);
    QVERIFY(tree->horizontalScrollBar()->maximum() > 0);
  }
};

QTEST_MAIN(FolderArgumentTest)
#include "folder_argument_test.moc"
