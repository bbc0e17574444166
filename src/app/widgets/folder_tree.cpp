// The folder tree and its link to the file list.
#include "widgets/folder_tree.h"

#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QStandardPaths>
#include <QStorageInfo>

#include "widgets/file_list.h"

namespace shrinkwell::app {
namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kPopulatedRole = Qt::UserRole + 1;

// True when `path` is `folder` or lies inside it.
bool IsInside(const QString& path, const QString& folder) {
  if (folder.isEmpty()) return false;
  if (path == folder) return true;
  const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
  return path.startsWith(prefix);
}

QString JoinPath(const QString& folder, const QString& name) {
  return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

}  // namespace

QString DesktopFolderPath() {
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  if (!desktop.isEmpty() && QFileInfo(desktop).isDir()) return QDir::cleanPath(desktop);
  return QDir::cleanPath(QDir::homePath());
}

CFolderTree::CFolderTree(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  // Names are not cut short: the column is as wide as the widest name shown, and the tree
  // scrolls sideways.
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setContextMenuPolicy(Qt::PreventContextMenu);
  connect(this, &QTreeWidget::itemExpanded, this, &CFolderTree::Populate);
  connect(this, &QTreeWidget::itemSelectionChanged, this, &CFolderTree::OnItemSelectionChanged);
}

void CFolderTree::Fill() {
  clear();
  const QFileIconProvider& icons = m_icons;
  const QString desktop = DesktopFolderPath();
  auto* root = new QTreeWidgetItem(this, QStringList(QStringLiteral("桌面")));
  root->setIcon(0, icons.icon(QFileIconProvider::Desktop));
  root->setData(0, kPathRole, desktop);
  root->setData(0, kPopulatedRole, true);

  const QString home = QDir::cleanPath(QDir::homePath());
  if (home != desktop) AddFolderItem(root, QDir(home).dirName(), home);

  m_pComputer = new QTreeWidgetItem(root, QStringList(QStringLiteral("计算机")));
  m_pComputer->setIcon(0, icons.icon(QFileIconProvider::Computer));
  m_pComputer->setData(0, kPopulatedRole, true);
  AddFolderItem(m_pComputer, QStringLiteral("/"), QStringLiteral("/"));
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    const QString path = volume.rootPath();
    if (path == u'/' || !volume.isValid() || !volume.isReady() || !QFileInfo(path).isDir()) {
      continue;
    }
    const QString name = volume.displayName();
    QTreeWidgetItem* item = AddFolderItem(m_pComputer, name, path);
    item->setIcon(0, icons.icon(QFileIconProvider::Drive));
  }

  const QFileInfoList folders = QDir(desktop).entryInfoList(
      QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
  for (const QFileInfo& folder : folders) {
    AddFolderItem(root, folder.fileName(), QDir::cleanPath(folder.absoluteFilePath()));
  }
  root->setExpanded(true);
}

QTreeWidgetItem* CFolderTree::AddFolderItem(QTreeWidgetItem* parent, const QString& name,
                                            const QString& path) {
  auto* item = new QTreeWidgetItem(parent, QStringList(name));
  item->setIcon(0, m_icons.icon(QFileIconProvider::Folder));
  item->setData(0, kPathRole, path);
  item->setData(0, kPopulatedRole, false);
  item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  return item;
}

void CFolderTree::Populate(QTreeWidgetItem* item) {
  if (item->data(0, kPopulatedRole).toBool()) return;
  item->setData(0, kPopulatedRole, true);
  const QString path = item->data(0, kPathRole).toString();
  const QFileInfoList folders = QDir(path).entryInfoList(
      QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
  for (const QFileInfo& folder : folders) {
    AddFolderItem(item, folder.fileName(), JoinPath(path, folder.fileName()));
  }
  item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

QString CFolderTree::GetItemPath(const QTreeWidgetItem* item) const {
  if (item == nullptr) {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.isEmpty()) return {};
    item = selected.front();
  }
  return item->data(0, kPathRole).toString();
}

QList<FolderEntry> CFolderTree::ChildFolders(const QTreeWidgetItem* item) const {
  QList<FolderEntry> entries;
  for (int i = 0; i < item->childCount(); ++i) {
    const QTreeWidgetItem* child = item->child(i);
    entries.append({child->text(0), child->data(0, kPathRole).toString()});
  }
  return entries;
}

void CFolderTree::LinkFileList(CFileList* list) {
  m_pList = list;
  connect(list, &CFileList::FolderOpened, this, &CFolderTree::SelectFolder);
}

void CFolderTree::OnItemSelectionChanged() {
  if (m_bFollowing) {
    emit FolderFollowed();
    return;
  }
  if (m_pList != nullptr) {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (!selected.isEmpty()) {
      const QString path = GetItemPath(selected.front());
      if (path.isEmpty()) {
        m_pList->ShowEntries(ChildFolders(selected.front()));
      } else {
        m_pList->ShowFolder(path);
      }
    }
  }
  emit SelectionChanged();
}

QTreeWidgetItem* CFolderTree::ClosestItemFor(const QString& path) const {
  // The deepest of the desktop root, its own items and the volumes that holds the path.
  QTreeWidgetItem* best = nullptr;
  qsizetype bestLength = -1;
  QList<QTreeWidgetItem*> candidates{DesktopItem()};
  for (int i = 0; i < DesktopItem()->childCount(); ++i) candidates.append(DesktopItem()->child(i));
  for (int i = 0; m_pComputer && i < m_pComputer->childCount(); ++i) {
    candidates.append(m_pComputer->child(i));
  }
  for (QTreeWidgetItem* candidate : candidates) {
    const QString folder = GetItemPath(candidate);
    if (IsInside(path, folder) && folder.size() > bestLength) {
      best = candidate;
      bestLength = folder.size();
    }
  }
  return best;
}

QTreeWidgetItem* CFolderTree::RevealFolder(const QString& path) {
  const QString target = QDir::cleanPath(path);
  QTreeWidgetItem* item = ClosestItemFor(target);
  if (item == nullptr) return nullptr;
  QString reached = GetItemPath(item);
  const QStringList rest = target.mid(reached.size()).split(u'/', Qt::SkipEmptyParts);
  for (const QString& name : rest) {
    Populate(item);
    reached = JoinPath(reached, name);
    QTreeWidgetItem* next = nullptr;
    for (int i = 0; i < item->childCount() && next == nullptr; ++i) {
      if (GetItemPath(item->child(i)) == reached) next = item->child(i);
    }
    // A folder the tree leaves out (a hidden one) gets its item when it is opened.
    item = next != nullptr ? next : AddFolderItem(item, name, reached);
  }
  for (QTreeWidgetItem* above = item->parent(); above != nullptr; above = above->parent()) {
    above->setExpanded(true);
  }
  return item;
}

void CFolderTree::SelectFolder(const QString& path) {
  QTreeWidgetItem* item = RevealFolder(path);
  if (item == nullptr) return;
  const QScopedValueRollback following(m_bFollowing, true);
  setCurrentItem(item);
  scrollToItem(item);
}

bool CFolderTree::ChooseFolder(const QString& path) {
  QTreeWidgetItem* item = RevealFolder(path);
  if (item == nullptr) return false;
  setCurrentItem(item);
  scrollToItem(item);
  return true;
}

}  // namespace shrinkwell::app
