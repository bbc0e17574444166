// The resize layout of the main dialog, its keyboard (Tab order, mnemonics), the file
// list's columns, the saved-space box's contrast, and the about box.
#include <QCheckBox>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QtTest>
#include <cmath>

#include "dialog/about_dlg.h"
#include "identity/dialog_units.h"
#include "fake_message_boxes.h"
#include "widgets/file_list.h"
#include "widgets/folder_tree.h"
#include "dialog/main_template.h"
#include "identity/resource_ids.h"
#include "widgets/run_log.h"
#include "dialog/shrinkwell_dlg.h"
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
    QTest::newRow("first size") << QSize();
    QTest::newRow("1280 x 800") << QSize(1280, 800);
    QTest::newRow("1920 x 1080") << QSize(1920, 1080);
    QTest::newRow("smaller than the minimum") << QSize(240, 110);
  }
  void placesControlsAgainstTheWindowSize() {
    QFETCH(QSize, size);
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    if (size.isValid()) dlg.resize(size);
    QVERIFY(dlg.width() >= dlg.minimumWidth() && dlg.height() >= dlg.minimumHeight());
    const int W = dlg.frameGeometry().width();
    const int H = dlg.frameGeometry().height();

    // The splitter takes the middle; the tree and the shared area of the lists are its sides.
    QCOMPARE(dlg.Splitter()->geometry(), QRect(10, 50, W - 35, H - 120));
    const QRect tree(dlg.FolderTree()->mapTo(&dlg, QPoint()), dlg.FolderTree()->size());
    const QRect list(dlg.FileList()->mapTo(&dlg, QPoint()), dlg.FileList()->size());
    QCOMPARE(tree.topLeft(), QPoint(10, 50));
    QCOMPARE(list.left(), tree.right() + 1 + dlg.Splitter()->handleWidth());
    QCOMPARE(list.right(), dlg.Splitter()->geometry().right());
    QCOMPARE(tree.height(), H - 120);

    // The bottom row: the buttons' line, the check boxes 5 pixels lower, nothing overlapping,
    // 退出 25 pixels from the right edge.
    const QList<int> row{IDC_START,   IDC_DRY_RUN, IDC_OVERWRITE, IDC_RECURSIVE,
                         IDC_SAVED,   IDC_OPTIONS, IDC_STOP,      IDC_EXIT};
    for (qsizetype i = 0; i < row.size(); ++i) {
      const QWidget* control = dlg.GetDlgItem(row[i]);
      const bool check = row[i] == IDC_OVERWRITE || row[i] == IDC_RECURSIVE;
      QCOMPARE(control->y(), H - (check ? 60 : 65));
      if (i > 0) {
        QVERIFY2(control->x() > dlg.GetDlgItem(row[i - 1])->geometry().right(),
                 qPrintable(QString::number(row[i])));
      }
    }
    QCOMPARE(dlg.GetDlgItem(IDC_START)->pos().x(), 10);
    const QWidget* exit = dlg.GetDlgItem(IDC_EXIT);
    QCOMPARE(exit->x(), W - exit->width() - 25);
    QCOMPARE(dlg.GetDlgItem(IDC_STOP)->geometry().right() + 11, exit->x());
  }

  // Widening gives the lists, the folder field and the extension field the room; the tree
  // keeps its width until the splitter is dragged, and the top row's order stays.
  void wideningStretchesTheListsAndTheFields() {
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.resize(1200, 700);
    QCOMPARE(dlg.width(), 1200);
    const int tree = dlg.FolderTree()->width();
    const int list = dlg.FileList()->width();
    const int folder = dlg.GetDlgItem(IDC_FOLDER)->width();
    const int extensions = dlg.GetDlgItem(IDC_EXTENSIONS)->width();
    dlg.resize(1800, 700);
    QCOMPARE(dlg.FolderTree()->width(), tree);
    QCOMPARE(dlg.FileList()->width(), list + 600);
    const QWidget* extensionField = dlg.GetDlgItem(IDC_EXTENSIONS);
    QCOMPARE(dlg.GetDlgItem(IDC_FOLDER)->width() + extensionField->width(),
             folder + extensions + 600);
    // The default list is seen whole, and the fields keep their order and do not overlap.
    QVERIFY(extensionField->width() >
            extensionField->fontMetrics().horizontalAdvance(".jpg|.png|.jpeg") + 8);
    const QList<int> top{IDC_FOLDER, IDC_EXTENSIONS, IDC_SCALE, IDC_SIDE_THRESHOLD, IDC_SITE_LINK};
    for (qsizetype i = 1; i < top.size(); ++i) {
      QVERIFY(dlg.GetDlgItem(top[i])->x() > dlg.GetDlgItem(top[i - 1])->geometry().right());
    }
    QVERIFY(dlg.GetDlgItem(IDC_SITE_LINK)->geometry().right() < dlg.width());

    // Dragging the splitter's handle gives the tree room.
    dlg.Splitter()->setSizes({tree + 150, dlg.Splitter()->width() - tree - 150});
    QCOMPARE(dlg.FolderTree()->width(), tree + 150);
    dlg.resize(1900, 700);
    QCOMPARE(dlg.FolderTree()->width(), tree + 150);
  }

  // The first size shows an ordinary photo's log line whole, where the screen has room for it.
  void firstSizeShowsAWholeLogLine() {
    CFakeMessageBoxes boxes;
    CShrinkwellDlg dlg(boxes);
    const QString line = "[DONE] /home/user/Pictures/2024/IMG_20240517_183012.jpg, 4000, 3000 => "
                         "2000, 1500, 节省: 2345.678 KB";
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    const int needed = dlg.RunLog()->fontMetrics().horizontalAdvance(line);
    QVERIFY(dlg.width() <= screen.width() * 9 / 10 || dlg.width() == dlg.minimumWidth());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QVERIFY2(dlg.RunLog()->width() >= needed || dlg.width() >= screen.width() * 9 / 10 - 1 ||
                 dlg.width() == dlg.minimumWidth(),
             qPrintable(QStringLiteral("%1 for %2").arg(dlg.RunLog()->width()).arg(needed)));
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
                           IDC_RECURSIVE,   IDC_PREVIEW,   IDC_OPTIONS,   IDC_STOP,           IDC_EXIT,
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
