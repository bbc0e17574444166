// The main dialog's fields: first state, data exchange in both directions, the folder field
// following the tree, and the keys Enter and F1.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "fake_message_boxes.h"
#include "widgets/file_list.h"
#include "widgets/folder_tree.h"
#include "identity/resource_ids.h"
#include "widgets/run_log.h"
#include "dialog/shrinkwell_dlg.h"

using namespace shrinkwell::app;
using shrinkwell::app::testing::CFakeMessageBoxes;

namespace {

QLineEdit* Field(const CShrinkwellDlg& dlg, int id) {
  return qobject_cast<QLineEdit*>(dlg.GetDlgItem(id));
}
QCheckBox* Check(const CShrinkwellDlg& dlg, int id) {
  return qobject_cast<QCheckBox*>(dlg.GetDlgItem(id));
}

}  // namespace

class DialogExchangeTest : public QObject {
  Q_OBJECT

 private slots:
  void opensWithTheDefaults() {
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QCOMPARE(Field(dlg, IDC_FOLDER)->text(), QString());
    QVERIFY(!Field(dlg, IDC_FOLDER)->isEnabled());
    QCOMPARE(Field(dlg, IDC_EXTENSIONS)->text(), ".jpg|.png|.jpeg");
    QCOMPARE(Field(dlg, IDC_SCALE)->text(), "1");
    QCOMPARE(Field(dlg, IDC_SIDE_THRESHOLD)->text(), "2000");
    QVERIFY(!Check(dlg, IDC_OVERWRITE)->isChecked() && !Check(dlg, IDC_RECURSIVE)->isChecked());
    QVERIFY(dlg.RunLog()->isHidden() && dlg.RunLog()->LineCount() == 0);
    QVERIFY(!dlg.FileList()->isHidden());
    QCOMPARE(dlg.FileList()->Folder(), DesktopFolderPath());
    QVERIFY(dlg.FolderTree()->selectedItems().isEmpty());
    QCOMPARE(Field(dlg, IDC_SAVED)->text(), QString());
    QVERIFY(!Field(dlg, IDC_SAVED)->isEnabled());
    QCOMPARE(QApplication::focusWidget(), Field(dlg, IDC_EXTENSIONS));
    QVERIFY(boxes.calls.empty());
  }

  // Typed texts → committed members, the message of a field that does not parse, the field
  // that gets the focus, and whether the check boxes (read after the numbers) were read.
  void commitsFields_data() {
    QTest::addColumn<QString>("scaleText");
    QTest::addColumn<QString>("thresholdText");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<float>("scale");
    QTest::addColumn<int>("threshold");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("focusId");
    QTest::newRow("both parse") << "0.5"
                                << "1500" << true << 0.5f << 1500 << "" << 0;
    QTest::newRow("scale with letters after") << "0.5abc"
                                              << "2000px" << true << 0.5f << 2000 << "" << 0;
    QTest::newRow("scale with a leading blank") << " 0.5"
                                                << "1e3" << true << 0.5f << 1 << "" << 0;
    QTest::newRow("scale of letters")
        << "abc"
        << "1500" << false << 1.0f << 2000 << "请输入一个数字。" << IDC_SCALE;
    QTest::newRow("empty scale") << ""
                                 << "1500" << false << 1.0f << 2000 << "请输入一个数字。"
                                 << IDC_SCALE;
    QTest::newRow("threshold a lone x")
        << "0.25"
        << "x" << false << 0.25f << 2000 << "请输入一个整数。" << IDC_SIDE_THRESHOLD;
  }
  void commitsFields() {
    QFETCH(QString, scaleText);
    QFETCH(QString, thresholdText);
    QFETCH(bool, ok);
    QFETCH(float, scale);
    QFETCH(int, threshold);
    QFETCH(QString, message);
    QFETCH(int, focusId);
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    Field(dlg, IDC_EXTENSIONS)->setText(".gif");
    Field(dlg, IDC_SCALE)->setText(scaleText);
    Field(dlg, IDC_SIDE_THRESHOLD)->setText(thresholdText);
    Check(dlg, IDC_OVERWRITE)->setChecked(true);
    Check(dlg, IDC_RECURSIVE)->setChecked(true);

    QCOMPARE(dlg.UpdateData(true), ok);
    QCOMPARE(dlg.Settings().m_strExtensions, ".gif");  // read before the numbers
    QCOMPARE(dlg.Settings().m_fScale, scale);
    QCOMPARE(dlg.Settings().m_nSideThreshold, threshold);
    QCOMPARE(dlg.Settings().m_bOverwrite, ok ? 1 : 0);
    QCOMPARE(dlg.Settings().m_bRecursive, ok ? 1 : 0);
    if (ok) {
      QVERIFY(boxes.calls.empty());
      return;
    }
    QCOMPARE(boxes.calls.size(), 1u);
    QCOMPARE(boxes.calls[0].text, message);
    QCOMPARE(boxes.calls[0].caption, "瘦影工坊");
    QCOMPARE(boxes.calls[0].icon, BoxIcon::kExclamation);
    QCOMPARE(boxes.calls[0].buttons, BoxButtons::kOk);
    QLineEdit* offending = Field(dlg, focusId);
    QCOMPARE(QApplication::focusWidget(), offending);
    QCOMPARE(offending->selectedText(), offending->text());
  }

  void showsCommittedScale_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("0.3") << "0.3"
                         << "0.3";
    QTest::newRow("nine digits") << "0.123456789"
                                 << "0.123457";
    QTest::newRow("tiny") << "0.00001"
                          << "1e-005";
  }
  void showsCommittedScale() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    Field(dlg, IDC_SCALE)->setText(typed);
    QVERIFY(dlg.UpdateData(true));
    QVERIFY(dlg.UpdateData(false));
    QCOMPARE(Field(dlg, IDC_SCALE)->text(), shown);
  }

  void folderFieldFollowsTheTree() {
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    CFolderTree* tree = dlg.FolderTree();
    Field(dlg, IDC_SCALE)->setText("0.5");  // typed but not committed

    tree->setCurrentItem(tree->DesktopItem());
    QCOMPARE(Field(dlg, IDC_FOLDER)->text(), DesktopFolderPath());
    QCOMPARE(Field(dlg, IDC_SCALE)->text(), "1");  // choosing a folder shows the members
    QCOMPARE(dlg.FileList()->Folder(), DesktopFolderPath());

    tree->setCurrentItem(tree->ComputerItem());
    QCOMPARE(Field(dlg, IDC_FOLDER)->text(), QString());
    QCOMPARE(dlg.Settings().m_strFolder, "");

    QTreeWidgetItem* root = tree->ComputerItem()->child(0);
    tree->setCurrentItem(root);
    QCOMPARE(Field(dlg, IDC_FOLDER)->text(), "/");
  }

  void treeAndListLeaveHiddenFoldersOut() {
    QTemporaryDir dir;
    for (const char* name : {".hidden", "shown"}) QVERIFY(QDir(dir.path()).mkdir(name));
    QFile file(QDir(dir.path()).filePath("photo.jpg"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    CFolderTree* tree = dlg.FolderTree();
    tree->SelectFolder(dir.path());
    QTreeWidgetItem* item = tree->selectedItems().value(0);
    QVERIFY(item != nullptr);
    item->setExpanded(true);
    QCOMPARE(item->childCount(), 1);
    QCOMPARE(item->child(0)->text(0), "shown");

    CFileList* list = dlg.FileList();
    list->ShowFolder(dir.path());
    QStringList names;
    for (int i = 0; i < list->topLevelItemCount(); ++i) names << list->topLevelItem(i)->text(0);
    QCOMPARE(names, (QStringList{"shown", "photo.jpg"}));
    QCOMPARE(list->headerItem()->text(0) + "," + list->headerItem()->text(1) + "," +
                 list->headerItem()->text(2) + "," + list->headerItem()->text(3),
             "Name,Size,Type,Date Modified");
  }

  // The tree's root is the desktop folder of the XDG user dirs, or home when there is none.
  void desktopFolderComesFromTheUserDirs_data() {
    QTest::addColumn<QString>("userDirs");
    QTest::addColumn<QString>("made");
    QTest::addColumn<QString>("desktop");
    QTest::newRow("no desktop folder") << ""
                                       << ""
                                       << "";
    QTest::newRow("Desktop") << ""
                             << "Desktop"
                             << "Desktop";
    QTest::newRow("named by user-dirs") << "XDG_DESKTOP_DIR=\"$HOME/桌面\"\n"
                                        << "桌面"
                                        << "桌面";
    QTest::newRow("named but missing") << "XDG_DESKTOP_DIR=\"$HOME/gone\"\n"
                                       << ""
                                       << "";
  }
  void desktopFolderComesFromTheUserDirs() {
    QFETCH(QString, userDirs);
    QFETCH(QString, made);
    QFETCH(QString, desktop);
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    QDir(home.path()).mkpath(".config");
    if (!made.isEmpty()) QDir(home.path()).mkdir(made);
    QFile dirs(QDir(home.path()).filePath(".config/user-dirs.dirs"));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    dirs.write(userDirs.toUtf8());
    dirs.close();
    const QString found = DesktopFolderPath();
    qputenv("HOME", oldHome);
    if (!oldConfig.isEmpty()) qputenv("XDG_CONFIG_HOME", oldConfig);
    QCOMPARE(found, desktop.isEmpty() ? home.path() : QDir(home.path()).filePath(desktop));
  }

  void folderOpenedInTheListIsSelectedInTheTree() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("album"));
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    CFileList* list = dlg.FileList();
    list->ShowFolder(dir.path());
    QCOMPARE(list->topLevelItemCount(), 1);
    emit list->itemActivated(list->topLevelItem(0), 0);

    const QString album = QDir(dir.path()).filePath("album");
    QCOMPARE(list->Folder(), album);
    QCOMPARE(dlg.FolderTree()->GetItemPath(), album);
    QCOMPARE(Field(dlg, IDC_FOLDER)->text(), album);
  }

  void enterClicksOnlyAFocusedButton() {
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    Field(dlg, IDC_SCALE)->setText("abc");  // a read of the fields would show a message
    QTest::keyClick(Field(dlg, IDC_SCALE), Qt::Key_Return);
    QVERIFY(dlg.isVisible());
    QVERIFY(boxes.calls.empty());

    dlg.GetDlgItem(IDC_START)->setFocus();
    QTest::keyClick(dlg.GetDlgItem(IDC_START), Qt::Key_Return);
    QCOMPARE(boxes.calls.size(), 1u);  // Start committed the fields
    QCOMPARE(boxes.calls[0].text, "请输入一个数字。");
    QVERIFY(dlg.RunLog()->Lines().isEmpty());  // and ended at the field
  }

  void f1AsksForHelpThatFails() {
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1, Qt::ShiftModifier);
    QVERIFY(boxes.calls.empty());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QCOMPARE(boxes.calls.size(), 1u);
    QCOMPARE(boxes.calls[0].text, "启动帮助失败。");
    QCOMPARE(boxes.calls[0].caption, "瘦影工坊");
    QCOMPARE(boxes.calls[0].icon, BoxIcon::kExclamation);
  }

  // Esc does nothing to the idle window; the close box still ends it without reading the
  // fields.
  void escapeIsIgnoredAndTheCloseBoxEndsTheIdleDialog() {
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    Field(dlg, IDC_SCALE)->setText("abc");
    QTest::keyClick(Field(dlg, IDC_SCALE), Qt::Key_Escape);
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(dlg.isVisible());
    QVERIFY(dlg.close());
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(boxes.calls.empty());
  }
};

QTEST_MAIN(DialogExchangeTest)
#include "dialog_exchange_test.moc"
