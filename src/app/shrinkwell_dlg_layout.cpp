// CShrinkwellDlg: the layout on resize. The tree, the shared area of the run log and the file
// list, and the bottom row follow the window's size; the top row stays where the template
// puts it. The placements are pixels measured against the outer window rectangle (frame and
// caption included, which eat into the margins) and given in client coordinates. Once a run
// has begun, the strip of its progress (and later its summary) takes the foot of the shared
// area, and the log and the file list the rest.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <algorithm>

#include "file_list.h"
#include "folder_tree.h"
#include "resource_ids.h"
#include "run_log.h"
#include "run_progress.h"
#include "shrinkwell_dlg.h"

namespace shrinkwell::app {
namespace {

constexpr int kListsX = 225;
constexpr int kListsY = 50;
constexpr int kListsWidthMargin = 250;
constexpr int kHeightMargin = 120;
constexpr int kTreeX = 10;
constexpr int kTreeWidth = 210;
constexpr int kButtonRowUp = 65;  // buttons and the saved-space box
constexpr int kCheckRowUp = 60;   // the check boxes sit 5 pixels lower
// A check box wider than its slot (its text in a wider font) pushes what follows it to the
// right by its overflow, keeping this gap; with texts that fit, the places are the table's.
constexpr int kRowGap = 6;

// Moves `control` keeping its size and has it repaint at once.
void MoveKeepingSize(QWidget* control, int x, int y) {
  control->move(x, y);
  control->repaint();
}

// Extents of zero or below (a window at most 250 pixels wide or 120 high, as a minimized
// one may be) become zero.
void Place(QWidget* control, int x, int y, int width, int height) {
  control->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
  control->repaint();
}

}  // namespace

void CShrinkwellDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  OnSize();
}

void CShrinkwellDlg::OnSize() {
  if (!m_bLayoutReady) return;
  const QRect window = frameGeometry();
  const int W = window.width();
  const int H = window.height();
  const int areaHeight = H - kHeightMargin;
  const int stripHeight = m_wndProgress->isHidden() ? 0 : m_wndProgress->sizeHint().height();
  const int listsHeight = std::max(areaHeight - stripHeight, 0);
  Place(m_lbLog, kListsX, kListsY, W - kListsWidthMargin, listsHeight);
  Place(m_listShell, kListsX, kListsY, W - kListsWidthMargin, listsHeight);
  if (stripHeight > 0) {
    Place(m_wndProgress, kListsX, kListsY + listsHeight, W - kListsWidthMargin,
          std::min(stripHeight, std::max(areaHeight, 0)));
  }
  Place(m_treeShell, kTreeX, kListsY, kTreeWidth, H - kHeightMargin);
  MoveKeepingSize(m_btnStart, 10, H - kButtonRowUp);
  MoveKeepingSize(m_checkOverwrite, 130, H - kCheckRowUp);
  MoveKeepingSize(m_checkRecursive,
                  std::max(250, m_checkOverwrite->geometry().right() + 1 + kRowGap),
                  H - kCheckRowUp);
  MoveKeepingSize(m_editSaved, std::max(370, m_checkRecursive->geometry().right() + 1 + kRowGap),
                  H - kButtonRowUp);
  MoveKeepingSize(m_btnExit, W - m_btnExit->width() - 25, H - kButtonRowUp);
  MoveKeepingSize(m_btnStop, W - 2 * m_btnStop->width() - 35, H - kButtonRowUp);
}

}  // namespace shrinkwell::app
