// The resize layout of the main dialog, its keyboard (Tab order, mnemonics), the file
// list's columns, the saved-space box's contrast, and the about box.
#include <QCheckBox>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <cmath>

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

namespace {

// WCAG 2 contrast ratio of two colours.
double Contrast(const QColor& a, const QColor& b) {
  const auto luminance = [](const QColor& c) {
    const auto channel = [](double v) {
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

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
    // A check box wider than its slot pushes the rest of the row right by its overflow.
    const QWidget* overwrite = dlg.GetDlgItem(IDC_OVERWRITE);
    const QWidget* recursive = dlg.GetDlgItem(IDC_RECURSIVE);
    const QWidget* dryRun = dlg.GetDlgItem(IDC_DRY_RUN);
    QCOMPARE(dryRun->pos(), QPoint(dlg.GetDlgItem(IDC_START)->geometry().right() + 11, H - 65));
    QCOMPARE(overwrite->pos(), QPoint(std::max(130, dryRun->geometry().right() + 7), H - 60));
    QCOMPARE(recursive->pos(), QPoint(std::max(250, overwrite->geometry().right() + 7), H - 60));
    QCOMPARE(dlg.GetDlgItem(IDC_SAVED)->pos(),
             QPoint(std::max(370, recursive->geometry().right() + 7), H - 65));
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
      QWidget* widget = dlg.GetDlgItem(control.id);
      if (control.kind == ControlKind::kCheckBox) {
        // As wide as the template says, or as its text needs where that is wider.
        QCOMPARE(widget->size(),
                 QSize(std::max(place.width(), widget->sizeHint().width()), place.height()));
        QVERIFY(widget->width() >= widget->sizeHint().width());
        continue;
      }
      QCOMPARE(widget->size(), place.size());
    }
  }

  // Tab follows the layout: the top row left to right, the tree, the file list, then the
  // bottom row left to right; Shift+Tab goes back the same way.
  void tabFollowsTheLayout() {
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    const QList<int> order{IDC_EXTENSIONS,  IDC_SCALE,     IDC_SIDE_THRESHOLD, IDC_SITE_LINK,
                           IDC_FOLDER_TREE, IDC_FILE_LIST, IDC_START,          IDC_DRY_RUN,     IDC_OVERWRITE,
                           IDC_RECURSIVE,   IDC_OPTIONS,   IDC_STOP,           IDC_EXIT,
                           IDC_EXTENSIONS};
    QCOMPARE(QApplication::focusWidget(), dlg.GetDlgItem(IDC_EXTENSIONS));
    for (qsizetype i = 1; i < order.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), dlg.GetDlgItem(order[i]));
    }
    for (qsizetype i = order.size() - 2; i >= 0; --i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
      QCOMPARE(QApplication::focusWidget(), dlg.GetDlgItem(order[i]));
    }
  }

  // Alt and the underlined letter click the buttons and the check boxes.
  void mnemonicsClickButtonsAndCheckBoxes_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("转换") << IDC_START << int(Qt::Key_S) << "转换(&S)";
    QTest::newRow("停止") << IDC_STOP << int(Qt::Key_T) << "停止(&T)";
    QTest::newRow("退出") << IDC_EXIT << int(Qt::Key_X) << " 退出(&X)";
    QTest::newRow("覆盖原来文件") << IDC_OVERWRITE << int(Qt::Key_W) << "覆盖原来文件(&W)";
    QTest::newRow("递归处理子目录") << IDC_RECURSIVE << int(Qt::Key_R) << "递归处理子目录(&R)";
  }
  void mnemonicsClickButtonsAndCheckBoxes() {
    QFETCH(int, id);
    QFETCH(int, key);
    QFETCH(QString, text);
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    auto* button = qobject_cast<QAbstractButton*>(dlg.GetDlgItem(id));
    QCOMPARE(button->text(), text);
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QTest::keyClick(&dlg, Qt::Key(key), Qt::AltModifier);
    // A mnemonic clicks the way a mouse does, with the button seen pressed for a moment.
    QVERIFY(clicked.count() == 1 || clicked.wait());
    QCOMPARE(clicked.count(), 1);
  }

  // The saved total stays readable in its disabled box: at least 4.5:1 against the box.
  void savedTotalIsReadable() {
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    auto* saved = qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_SAVED));
    QVERIFY(!saved->isEnabled());
    const QPalette& palette = saved->palette();
    const QColor text = palette.color(QPalette::Disabled, QPalette::Text);
    for (QPalette::ColorRole background : {QPalette::Base, QPalette::Window}) {
      const double ratio = Contrast(text, palette.color(QPalette::Disabled, background));
      QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio)));
    }
  }

  // The name column fits a photo's name and its copy's, the date column its dates, and the
  // name column takes what the window gains.
  void fileListColumnsFitAndWiden() {
    QTemporaryDir dir;
    const QString photo = "IMG_20240517_183012.jpg";
    const QString copy = photo + ".small.jpg";
    for (const QString& name : {photo, copy}) {
      QFile file(QDir(dir.path()).filePath(name));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    CFileList* list = dlg.FileList();
    list->ShowFolder(dir.path());
    QCoreApplication::processEvents();
    const QFontMetrics metrics(list->font());
    const int iconAndMargins = list->iconSize().width() + 16;
    QHeaderView* header = list->header();
    QVERIFY2(header->sectionSize(0) >= metrics.horizontalAdvance(copy) + iconAndMargins,
             qPrintable(QString::number(header->sectionSize(0))));
    const QString date = list->topLevelItem(0)->text(3);
    QVERIFY(!date.isEmpty());
    QVERIFY(header->sectionSize(3) >= metrics.horizontalAdvance(date));

    const int nameWidth = header->sectionSize(0);
    dlg.resize(dlg.width() + 200, dlg.height());
    QCoreApplication::processEvents();
    QCOMPARE(header->sectionSize(0), nameWidth + 200);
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
    QCOMPARE(caption, "关于 瘦影工坊");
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
