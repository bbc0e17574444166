// The file list.
#include "widgets/file_list.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QHash>
#include <QHeaderView>
#include <QLocale>
#include <QUrl>

#include "widgets/folder_tree.h"

namespace shrinkwell::app {
namespace {

enum Column { kName, kSize, kType, kModified };
constexpr int kPathRole = Qt::UserRole;
constexpr int kIsFolderRole = Qt::UserRole + 1;

// The window speaks Simplified Chinese whatever the desktop's language is; so do the list's
// dates and sizes.
const QLocale& ListLocale() {
  static const QLocale locale(QLocale::Chinese, QLocale::China);
  return locale;
}

QString DateText(const QDateTime& time) {
  return ListLocale().toString(time, QLocale::ShortFormat);
}

// A file's size as a desktop file list shows it: whole kilobytes, rounded up.
QString SizeText(qint64 bytes) {
  return ListLocale().toString((bytes + 1023) / 1024) + QStringLiteral(" KB");
}

// The column titles are Qt's own file-list titles, in the language of its translations.
QStringList HeaderLabels() {
  const char* const titles[] = {"Name", "Size", "Type", "Date Modified"};
  QStringList labels;
  for (const char* title : titles) labels << QCoreApplication::translate("QFileSystemModel", title);
  return labels;
}

}  // namespace

CFileList::CFileList(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setContextMenuPolicy(Qt::PreventContextMenu);
  setHeaderLabels(HeaderLabels());
  headerItem()->setTextAlignment(kSize, Qt::AlignRight | Qt::AlignVCenter);
  // The size, type and date take what their texts need (the rows in view, a thousand at
  // most, are measured); the name takes the rest and widens with the window, so that a
  // photo and its ".small.jpg" copy can be told apart.
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(kName, QHeaderView::Stretch);
  for (int column : {kSize, kType, kModified}) {
    header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
  connect(this, &QTreeWidget::itemActivated, this, &CFileList::OnItemActivated);
}

void CFileList::ShowFolder(const QString& path) {
  clear();
  m_strFolder = path;
  const QDir dir(path);
  const QFileInfoList folders = dir.entryInfoList(
      QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
  for (const QFileInfo& folder : folders) {
    AddFolderRow(folder.fileName(), folder.absoluteFilePath())
        ->setText(kModified, DateText(folder.lastModified()));
  }
  const QFileInfoList files =
      dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
  // A folder of photos holds thousands of files of a few kinds: the icon and the type are
  // looked up once per kind (by extension), and the rows join the list in one go.
  struct Kind {
    QIcon icon;
    QString type;
  };
  QHash<QString, Kind> kinds;
  QList<QTreeWidgetItem*> rows;
  rows.reserve(files.size());
  for (const QFileInfo& file : files) {
    const QString suffix = file.suffix().toLower();
    auto kind = kinds.find(suffix);
    if (kind == kinds.end()) {
      kind = kinds.insert(
          suffix, {m_icons.icon(file),
                   m_mimeTypes.mimeTypeForFile(file, QMimeDatabase::MatchExtension).comment()});
    }
    auto* row = new QTreeWidgetItem;
    row->setText(kName, file.fileName());
    row->setIcon(kName, kind->icon);
    row->setText(kSize, SizeText(file.size()));
    row->setTextAlignment(kSize, Qt::AlignRight | Qt::AlignVCenter);
    row->setText(kType, kind->type);
    row->setText(kModified, DateText(file.lastModified()));
    row->setData(kName, kPathRole, file.absoluteFilePath());
    row->setData(kName, kIsFolderRole, false);
    rows.append(row);
  }
  addTopLevelItems(rows);
}

void CFileList::ShowEntries(const QList<FolderEntry>& folders) {
  clear();
  m_strFolder.clear();
  for (const FolderEntry& folder : folders) AddFolderRow(folder.name, folder.path);
}

QTreeWidgetItem* CFileList::AddFolderRow(const QString& name, const QString& path) {
  auto* row = new QTreeWidgetItem(this);
  row->setText(kName, name);
  row->setIcon(kName, m_icons.icon(QFileIconProvider::Folder));
  row->setText(kType, QStringLiteral("文件夹"));
  row->setData(kName, kPathRole, path);
  row->setData(kName, kIsFolderRole, true);
  return row;
}

void CFileList::OnItemActivated(QTreeWidgetItem* item) {
  const QString path = item->data(kName, kPathRole).toString();
  if (item->data(kName, kIsFolderRole).toBool()) {
    ShowFolder(path);
    emit FolderOpened(path);
  } else {
    // Nothing is shown to the user when no application takes the file.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
  }
}

QString CFileList::CurrentFilePath() const {
  const QTreeWidgetItem* item = currentItem();
  if (item == nullptr || item->data(kName, kIsFolderRole).toBool()) return {};
  return item->data(kName, kPathRole).toString();
}

}  // namespace shrinkwell::app
