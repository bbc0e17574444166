// The resize layout of the main dialog, and the about box.
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "about_dlg.h"
#include "dialog_units.h"
#include "fake_message_boxes.h"
#include "file_list.h"
#include "folder_tree.h"
#include "main_template.h"
#include "resource_ids.h"
#include "run_log.h"
#include "shrinkwell_dlg.h"
#include "shrinkwell_version.h"

using namespace shrinkwell::app;
using shrinkwell::app::testing::CFakeMessageBoxes;

// Takes the web addresses the link buttons hand to the desktop.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> opened;
 public slots:
  void Open(const QUrl& url) { opened.append(url); }
};

class DialogLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void placesControlsAgainstTheWindowSize_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("template size") << QSize();
    QTest::newRow("wider") << QSize(900, 560);
    QTest::newRow("taller") << QSize(800, 700);
    QTest::newRow("smaller than the lists need") << QSize(240, 110);
  }
  void placesControlsAgainstTheWindowSize() {
    QFETCH(QSize, size);
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    const QRect folderField = dlg.GetDlgItem(IDC_FOLDER)->geometry();
    if (size.isValid()) dlg.resize(size);
    const int W = dlg.frameGeometry().width();
    const int H = dlg.frameGeometry().height();
    const auto sized = [](int extent) { return std::max(extent, 0); };

    const QRect lists(225, 50, sized(W - 250), sized(H - 120));
    QCOMPARE(dlg.RunLog()->geometry(), lists);
    QCOMPARE(dlg.FileList()->geometry(), lists);
    QCOMPARE(dlg.FolderTree()->geometry(), QRect(10, 50, 210, sized(H - 120)));
    const QWidget* exit = dlg.GetDlgItem(IDC_EXIT);
    const QWidget* stop = dlg.GetDlgItem(IDC_STOP);
    QCOMPARE(dlg.GetDlgItem(IDC_START)->pos(), QPoint(10, H - 65));
    QCOMPARE(dlg.GetDlgItem(IDC_OVERWRITE)->pos(), QPoint(130, H - 60));
    QCOMPARE(dlg.GetDlgItem(IDC_RECURSIVE)->pos(), QPoint(250, H - 60));
    QCOMPARE(dlg.GetDlgItem(IDC_SAVED)->pos(), QPoint(370, H - 65));
    QCOMPARE(exit->pos(), QPoint(W - exit->width() - 25, H - 65));
    QCOMPARE(stop->pos(), QPoint(W - 2 * stop->width() - 35, H - 65));
    QCOMPARE(dlg.GetDlgItem(IDC_FOLDER)->geometry(), folderField);  // the top row stays
  }

  void buildsControlsFromTheTemplateInDialogUnits() {
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    const DialogUnits units = DialogUnits::FromFont(QApplication::font());
    for (const ControlTemplate& control : kMainTemplate) {
      if (control.id == kNoControlId || control.id == IDC_FOLDER_TREE || control.id == IDC_LOG ||
          control.id == IDC_FILE_LIST) {
        continue;
      }
      const QRect place = units.ToPixels(QRect(control.x, control.y, control.w, control.h));
      QCOMPARE(dlg.GetDlgItem(control.id)->size(), place.size());
    }
    // Tab order: the template order of the controls that take the focus.
    QWidget* w = dlg.GetDlgItem(IDC_EXTENSIONS);
    for (int id : {IDC_SCALE, IDC_SIDE_THRESHOLD, IDC_FOLDER_TREE, IDC_OVERWRITE, IDC_RECURSIVE,
                   IDC_START, IDC_SITE_LINK, IDC_EXIT, IDC_STOP, IDC_FILE_LIST}) {
      do w = w->nextInFocusChain();
      while (w->focusPolicy() == Qt::NoFocus || !w->isEnabled());
      QCOMPARE(w, dlg.GetDlgItem(id));
    }
  }

  // The about box closes by OK, Enter and Esc, and changes nothing in the main dialog.
  void aboutBoxCloses_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("OK button") << 0;
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Esc") << int(Qt::Key_Escape);
  }
  void aboutBoxCloses() {
    QFETCH(int, key);
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QString caption;
    QStringList labels;
    QString focus;  // the name only: the box and its buttons are gone after it closes
    bool closed = false;
    // The about box runs modally; the test acts once its loop has started.
    QTimer::singleShot(0, &dlg, [&] {
      auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
      if (about == nullptr) return;
      caption = about->windowTitle();
      for (const QLabel* label : about->findChildren<QLabel*>()) labels.append(label->text());
      if (const QWidget* w = about->focusWidget()) focus = w->objectName();
      auto* ok = about->findChild<QPushButton*>("IDOK");
      if (key == 0) {
        ok->click();
      } else {
        QTest::keyClick(about, Qt::Key(key));
      }
      closed = !about->isVisible();
    });
    QTest::keyClick(&dlg, Qt::Key_A, Qt::AltModifier);
    QVERIFY(closed);
    QCOMPARE(caption, "关于 Shrinkwell");
    QVERIFY(labels.contains("瘦影工坊，" SHRINKWELL_VERSION_MAJOR_MINOR " 版"));
    QVERIFY(labels.contains("明川科技 版权所有 (C) 2024"));
    QCOMPARE(focus, "IDOK");
    QVERIFY(dlg.isVisible() && boxes.calls.empty());
  }

  void linksOpenTheMakersAddress() {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("https", &catcher, "Open");
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    qobject_cast<QPushButton*>(dlg.GetDlgItem(IDC_SITE_LINK))->click();
    CAboutDlg about(&dlg);
    about.show();
    about.findChild<QPushButton*>("IDC_SITE_LINK")->click();
    QVERIFY(about.isVisible());
    QDesktopServices::unsetUrlHandler("https");
    QCOMPARE(catcher.opened,
             (QList<QUrl>{QUrl("https://mcsoft.example/"), QUrl("https://mcsoft.example/")}));
    QCOMPARE(about.findChild<QPushButton*>("IDC_SITE_LINK")->text(), "明川科技: mcsoft.example");
    QCOMPARE(dlg.windowTitle(), "瘦影工坊--明川软件科技 https://mcsoft.example/");
  }
};

QTEST_MAIN(DialogLayoutTest)
#include "dialog_layout_test.moc"
