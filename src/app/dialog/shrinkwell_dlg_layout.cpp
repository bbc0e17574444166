// CShrinkwellDlg: the layout on resize.
//
// A splitter between the folder tree and the shared area of the run log and the file list
// (with the strip of a run's progress, later its summary, at the area's foot) takes the
// window's middle; the person drags it to give the tree or the lists more room, and the
// window's growth goes to the lists. The top row keeps the template's places at the
// template's width; a wider window stretches the folder field (most of the growth) and the
// extension field (up to room for about 40 characters), and moves what lies right of them by
// as much. The bottom row: 转换 and 试运行 at the left, the check boxes and the saved-space
// box after them (a control wider than its slot pushes the rest right, keeping a gap), and
// 预览, 选项(O)…, 停止 and 退出 at the right. Placements are pixels measured against the outer
// window rectangle (frame and caption included, which eat into the margins) and given in
// client coordinates.
//
// Sizes: the window never gets smaller than its bottom row needs side by side and than the
// lists need to show a few lines; its first size shows a whole log line of a photo in a
// folder of ordinary depth (FirstSize), within the screen.
#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

#include "widgets/file_list.h"
#include "widgets/folder_tree.h"
#include "dialog/main_template.h"
#include "identity/resource_ids.h"
#include "widgets/run_log.h"
#include "widgets/run_progress.h"
#include "dialog/shrinkwell_dlg.h"

namespace shrinkwell::app {
namespace {

constexpr int kAreaX = 10;
constexpr int kAreaY = 50;
constexpr int kAreaWidthMargin = 35;
constexpr int kHeightMargin = 120;
constexpr int kTreeWidth = 210;
constexpr int kButtonRowUp = 65;  // buttons and the saved-space box
constexpr int kCheckRowUp = 60;   // the check boxes sit 5 pixels lower
constexpr int kButtonGap = 10;
constexpr int kRightMargin = 25;
// A control wider than its slot (its text in a wider font) pushes what follows it to the
// right by its overflow, keeping this gap; with texts that fit, the places are the table's.
constexpr int kRowGap = 6;
constexpr int kMinAreaHeight = 180;  // the lists show a few lines at least
// The extension field grows up to room for this many characters.
constexpr int kExtensionColumns = 40;
// A log line of a photo in a folder of ordinary depth, which the first size shows whole.
constexpr char kOrdinaryLine[] =
    "[DONE] /home/user/Pictures/2024/IMG_20240517_183012.jpg, 4000, 3000 => 2000, 1500, 节省: "
    "2345.678 KB";

void MoveKeepingSize(QWidget* control, int x, int y) {
  control->move(x, y);
  control->repaint();
}

// Extents of zero or below become zero.
void Place(QWidget* control, int x, int y, int width, int height) {
  control->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
  control->repaint();
}

int RightAfter(const QWidget* control, int gap) { return control->geometry().right() + 1 + gap; }

}  // namespace

// The tree and the lists go into the splitter; the lists, the summary strip and the log share
// the splitter's right pane, one of the log and the file list shown at a time.
void CShrinkwellDlg::CreateSplitter() {
  m_splitter = new QSplitter(Qt::Horizontal, this);
  m_splitter->setObjectName(QStringLiteral("splitter"));
  m_splitter->setChildrenCollapsible(false);
  auto* pane = new QWidget(m_splitter);
  auto* column = new QVBoxLayout(pane);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(m_lbLog, 1);
  column->addWidget(m_listShell, 1);
  column->addWidget(m_wndProgress, 0);
  m_splitter->addWidget(m_treeShell);
  m_splitter->addWidget(pane);
  m_splitter->setStretchFactor(0, 0);
  m_splitter->setStretchFactor(1, 1);
  m_treeShell->setMinimumWidth(120);
  pane->setMinimumWidth(240);
  m_splitter->setSizes({kTreeWidth, kTreeWidth * 2});
  // The top row from left to right, as the template places it.
  std::sort(m_topRow.begin(), m_topRow.end(), [](const TopRowPlace& a, const TopRowPlace& b) {
    return a.base.x() < b.base.x();
  });
}

QSize CShrinkwellDlg::MinimumSize() const {
  const int left = std::max({370, RightAfter(m_checkRecursive, kRowGap)}) + m_editSaved->width();
  const int right = m_btnPreview->width() + m_btnOptions->width() + m_btnStop->width() +
                    m_btnExit->width() + 3 * kButtonGap + kRightMargin;
  const int frame = frameGeometry().width() - width();
  return {left + kButtonGap + right - frame,
          kHeightMargin + kMinAreaHeight - (frameGeometry().height() - height())};
}

// The first size: the tree, the splitter's handle and a whole ordinary log line side by side
// (with the list's frame and scroll bar), and lists of about 24 lines; never under the
// minimum, never over nine tenths of the screen's free area.
QSize CShrinkwellDlg::FirstSize() const {
  const QFontMetrics metrics(m_lbLog->font());
  const int line = metrics.horizontalAdvance(QString::fromUtf8(kOrdinaryLine));
  const int width = kAreaX + kTreeWidth + m_splitter->handleWidth() + line + 40 + kAreaWidthMargin;
  const int height = kHeightMargin + 24 * (metrics.height() + 4);
  QSize size(width, height);
  size = size.expandedTo(MinimumSize()).expandedTo(QSize(m_units.ToPixelsX(kMainWidthDu),
                                                         m_units.ToPixelsY(kMainHeightDu)));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
  }
  return size;
}

void CShrinkwellDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  OnSize();
}

void CShrinkwellDlg::OnSize() {
  if (!m_bLayoutReady) return;
  const QRect window = frameGeometry();
  const int W = window.width();
  const int H = window.height();
  LayOutTopRow();
  Place(m_splitter, kAreaX, kAreaY, W - kAreaWidthMargin, H - kHeightMargin);
  MoveKeepingSize(m_btnStart, 10, H - kButtonRowUp);
  MoveKeepingSize(m_btnDryRun, RightAfter(m_btnStart, kButtonGap), H - kButtonRowUp);
  MoveKeepingSize(m_checkOverwrite, std::max(130, RightAfter(m_btnDryRun, kRowGap)),
                  H - kCheckRowUp);
  MoveKeepingSize(m_checkRecursive, std::max(250, RightAfter(m_checkOverwrite, kRowGap)),
                  H - kCheckRowUp);
  MoveKeepingSize(m_editSaved, std::max(370, RightAfter(m_checkRecursive, kRowGap)),
                  H - kButtonRowUp);
  MoveKeepingSize(m_btnExit, W - m_btnExit->width() - kRightMargin, H - kButtonRowUp);
  MoveKeepingSize(m_btnStop, W - m_btnExit->width() - m_btnStop->width() - kRightMargin - kButtonGap,
                  H - kButtonRowUp);
  MoveKeepingSize(m_btnOptions, m_btnStop->x() - kButtonGap - m_btnOptions->width(),
                  H - kButtonRowUp);
  MoveKeepingSize(m_btnPreview, m_btnOptions->x() - kButtonGap - m_btnPreview->width(),
                  H - kButtonRowUp);
}

// The growth beyond the template's width goes to the folder field and the extension field;
// what lies right of a grown field moves by its growth.
void CShrinkwellDlg::LayOutTopRow() {
  const int growth = std::max(0, width() - m_units.ToPixelsX(kMainWidthDu));
  const int extensionRoom = m_editExtensions->fontMetrics().averageCharWidth() * kExtensionColumns;
  int extensionGrowth = 0;
  for (const TopRowPlace& place : m_topRow) {
    if (place.control == m_editExtensions) {
      extensionGrowth = std::clamp(extensionRoom - place.base.width(), 0, growth / 3);
    }
  }
  int shift = 0;
  for (const TopRowPlace& place : m_topRow) {
    QRect rect = place.base.translated(shift, 0);
    const int grown = place.control == m_editExtensions ? extensionGrowth
                      : place.control == m_editFolder   ? growth - extensionGrowth
                                                        : 0;
    rect.setWidth(rect.width() + grown);
    shift += grown;
    if (place.control->geometry() != rect) place.control->setGeometry(rect);
  }
}

}  // namespace shrinkwell::app
