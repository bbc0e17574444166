// Qt's own texts read Chinese once the application object is made, whatever the locale the
// test runs in: the message boxes' standard buttons, the file list's column titles and
// dates, and the fields' context menus.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <QMenu>
#include <QMessageBox>
#include <QtTest>
#include <memory>

#include "fake_message_boxes.h"
#include "widgets/file_list.h"
#include "dialog/folder_picker.h"
#include "dialog/message_boxes.h"
#include "startup/shrinkwell_app.h"
#include "dialog/shrinkwell_dlg.h"

using namespace shrinkwell::app;

namespace {

// The texts of the buttons of the box CQtMessageBoxes shows, read while it is open.
QStringList ButtonTextsOfABox(BoxButtons buttons) {
  QStringList texts;
  QTimer::singleShot(0, [&texts] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    for (QAbstractButton* button : box->buttons()) texts << button->text();
    box->reject();
  });
  CQtMessageBoxes boxes;
  boxes.Show(nullptr, QStringLiteral("提示"), QStringLiteral("?"), buttons, BoxIcon::kNone);
  texts.sort();
  return texts;
}

}  // namespace

class TranslationsTest : public QObject {
  Q_OBJECT

 private slots:
  void messageBoxButtonsReadChinese_data() {
    QTest::addColumn<BoxButtons>("buttons");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("OK") << BoxButtons::kOk << QStringList{"确定"};
    QTest::newRow("Yes and No") << BoxButtons::kYesNo << QStringList{"否(&N)", "是(&Y)"};
  }
  void messageBoxButtonsReadChinese() {
    QFETCH(BoxButtons, buttons);
    QFETCH(QStringList, texts);
    QCOMPARE(ButtonTextsOfABox(buttons), texts);
  }

  void fileListReadsChinese() {
    testing::CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    const QTreeWidgetItem* header = dlg.FileList()->headerItem();
    QCOMPARE((QStringList{header->text(0), header->text(1), header->text(2), header->text(3)}),
             (QStringList{"名称", "体积", "类型", "修改日期"}));
    QCOMPARE(QLocale().name(), "zh_CN");
  }

  // The folder picker of the options: its texts, the type of a folder and its dates in
  // Chinese, where Qt's translations alone leave "Folder" and the desktop's dates.
  void folderPickerReadsChinese() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("相册"));
    CFolderPicker picker(nullptr, QStringLiteral("选择输出文件夹"), dir.path());
    picker.show();
    auto* view = picker.findChild<QTreeView*>("treeView");
    QVERIFY(view != nullptr);
    QAbstractItemModel* model = view->model();
    QModelIndex folder;
    QTRY_VERIFY((folder = model->index(0, 0, view->rootIndex())).isValid());
    QCOMPARE(folder.data().toString(), "相册");
    QCOMPARE(folder.siblingAtColumn(2).data().toString(), "文件夹");
    const QDateTime modified = QFileInfo(QDir(dir.path()).filePath("相册")).lastModified();
    QCOMPARE(folder.siblingAtColumn(3).data().toString(),
             QLocale(QLocale::Chinese, QLocale::China).toString(modified, QLocale::ShortFormat));
    QStringList headers;
    for (int column = 0; column < 4; ++column) {
      headers << model->headerData(column, Qt::Horizontal).toString();
    }
    QVERIFY2(!headers.contains("Name") && !headers.contains("Date Modified"),
             qPrintable(headers.join(u',')));
    QCOMPARE(picker.findChild<QLabel*>("fileNameLabel")->text().contains("Directory"), false);
    picker.reject();
  }

  void fieldContextMenuReadsChinese() {
    QLineEdit field;
    const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions()) {
      if (!action->isSeparator()) texts << action->text().section(u'\t', 0, 0);
    }
    QCOMPARE(texts, (QStringList{"撤消(&U)", "重做(&R)", "剪切(&T)", "复制(&C)", "粘贴(&P)", "删除",
                                 "全选"}));
  }
};

// The application object of the program, not QTest's own, so that its start-up is tested.
int main(int argc, char** argv) {
  CShrinkwellApp app(argc, argv);
  TranslationsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "translations_test.moc"
