// The file list beside the folder tree: a report view with the columns name, size, type and
// date modified (Qt's own titles, translated) listing one folder's folders and files (hidden ones
// left out). Opening a folder shows it and announces it; opening a file hands it to the desktop's
// default application.
#pragma once

#include <QFileIconProvider>
#include <QList>
#include <QMimeDatabase>
#include <QTreeWidget>

namespace shrinkwell::app {

struct FolderEntry;

class CFileList final : public QTreeWidget {
  Q_OBJECT

 public:
  explicit CFileList(QWidget* parent);

  void ShowFolder(const QString& path);
  // Lists folders that have no common parent folder (the volumes of the "计算机" node).
  void ShowEntries(const QList<FolderEntry>& folders);
  QString Folder() const { return m_strFolder; }
  // The path of the current row when it is a file, else "".
  QString CurrentFilePath() const;

 signals:
  void FolderOpened(const QString& path);

 private:
  QTreeWidgetItem* AddFolderRow(const QString& name, const QString& path);
  void OnItemActivated(QTreeWidgetItem* item);

  QFileIconProvider m_icons;
  QMimeDatabase m_mimeTypes;
  QString m_strFolder;
};

}  // namespace shrinkwell::app
