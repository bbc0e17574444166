// The folder picker in Chinese.
#include "dialog/folder_picker.h"

#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace shrinkwell::app {
namespace {

// The type column: folders and drives in Chinese, files by their suffix, as Qt's provider
// does in English.
class CChineseIconProvider final : public QFileIconProvider {
 public:
  QString type(const QFileInfo& info) const override {
    if (info.isRoot()) return QStringLiteral("驱动器");
    if (info.isDir()) return QStringLiteral("文件夹");
    if (info.suffix().isEmpty()) return QStringLiteral("文件");
    return info.suffix().toUpper() + QStringLiteral(" 文件");
  }
};

// The date column written in the program's locale (QLocale(), set to Chinese at start-up).
class CLocalDatesProxy final : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    constexpr int kDateColumn = 3;
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role == Qt::DisplayRole && index.column() == kDateColumn && files != nullptr) {
      return QLocale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
    }
    return QIdentityProxyModel::data(index, role);
  }
};

}  // namespace

CFolderPicker::CFolderPicker(QWidget* owner, const QString& caption, const QString& start)
    : QFileDialog(owner, caption, start) {
  setOption(QFileDialog::DontUseNativeDialog);
  setOption(QFileDialog::ShowDirsOnly);
  setFileMode(QFileDialog::Directory);
  // The dialog does not own its provider: one for the program, which outlives every picker.
  static CChineseIconProvider chinese;
  setIconProvider(&chinese);
  setProxyModel(new CLocalDatesProxy(this));
  setViewMode(QFileDialog::Detail);
}

QString CFolderPicker::Choose(QWidget* owner, const QString& caption, const QString& start) {
  CFolderPicker picker(owner, caption, start);
  if (picker.exec() != QDialog::Accepted || picker.selectedFiles().isEmpty()) return {};
  return picker.selectedFiles().constFirst();
}

}  // namespace shrinkwell::app
