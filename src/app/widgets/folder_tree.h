// The folder tree: a root "桌面" (the user's desktop folder, or the home folder when there is
// none), under it the home folder, a "计算机" node without a file-system path that holds "/"
// and the mounted volumes, and the desktop's own folders. Folders only; hidden folders are
// left out; a folder's subfolders are read when it is first expanded.
#pragma once

#include <QFileIconProvider>
#include <QList>
#include <QTreeWidget>

namespace shrinkwell::app {

class CFileList;

// A folder as the file list shows it when the tree's selected item has no path of its own.
struct FolderEntry {
  QString name;
  QString path;
};

class CFolderTree final : public QTreeWidget {
  Q_OBJECT

 public:
  explicit CFolderTree(QWidget* parent);

  // Fills the tree with its single root and expands the root one level; nothing is selected.
  void Fill();

  // The file-system path of `item`, or of the selected item when `item` is null; empty when
  // there is no such item or it has no path (the "计算机" node).
  QString GetItemPath(const QTreeWidgetItem* item = nullptr) const;

  // Links the tree to `list`: a selection made in the tree shows that folder in the list, and
  // a folder opened in the list is selected in the tree (announced by FolderFollowed).
  void LinkFileList(CFileList* list);

  // Selects the folder `path`, reading the folders on the way; announced by FolderFollowed.
  void SelectFolder(const QString& path);

  // Selects the folder `path` as a choice made in the tree: the linked list shows it, and
  // SelectionChanged announces it. False when the tree holds no item for the path.
  bool ChooseFolder(const QString& path);

  QTreeWidgetItem* DesktopItem() const { return topLevelItem(0); }
  QTreeWidgetItem* ComputerItem() const { return m_pComputer; }

 signals:
  // The selection was changed in the tree itself (mouse, keyboard, or a program).
  void SelectionChanged();
  // The tree followed a folder opened in the linked file list.
  void FolderFollowed();

 private:
  QTreeWidgetItem* AddFolderItem(QTreeWidgetItem* parent, const QString& name, const QString& path);
  void Populate(QTreeWidgetItem* item);
  QTreeWidgetItem* ClosestItemFor(const QString& path) const;
  // The item of the folder `path`, made along the way and its parents expanded; null when no
  // item of the tree holds the path.
  QTreeWidgetItem* RevealFolder(const QString& path);
  QList<FolderEntry> ChildFolders(const QTreeWidgetItem* item) const;
  void OnItemSelectionChanged();

  QFileIconProvider m_icons;
  QTreeWidgetItem* m_pComputer = nullptr;
  CFileList* m_pList = nullptr;
  bool m_bFollowing = false;
};

// The user's desktop folder from the XDG user dirs, or the home folder when it does not exist.
QString DesktopFolderPath();

}  // namespace shrinkwell::app
