// CShrinkwellDlg: a folder dropped onto the window (from a file manager) is chosen in the
// tree, as though picked there: the tree selects it, the folder field and the file list show
// it. What is taken: one local folder, or the folder a single dropped file lies in; nothing
// during a run, when the tree is disabled.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>

#include "dialog/shrinkwell_dlg.h"

namespace shrinkwell::app {

QString CShrinkwellDlg::DroppedFolder(const QMimeData* data) const {
  if (m_bRunning || data == nullptr || !data->hasUrls() || data->urls().size() != 1) return {};
  const QUrl url = data->urls().constFirst();
  if (!url.isLocalFile()) return {};
  const QFileInfo dropped(url.toLocalFile());
  if (dropped.isDir()) return dropped.absoluteFilePath();
  if (dropped.isFile()) return dropped.absolutePath();
  return {};
}

void CShrinkwellDlg::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedFolder(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void CShrinkwellDlg::dragMoveEvent(QDragMoveEvent* event) {
  if (!DroppedFolder(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void CShrinkwellDlg::dropEvent(QDropEvent* event) {
  const QString folder = DroppedFolder(event->mimeData());
  if (folder.isEmpty()) return;
  event->acceptProposedAction();
  OpenFolder(folder);
  activateWindow();
}

}  // namespace shrinkwell::app
