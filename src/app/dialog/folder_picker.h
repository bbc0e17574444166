// The folder picker (the options' 浏览...): Qt's own folder dialog in Chinese, texts and
// dates alike.
//
// Why it needs more than Qt's translations: the file-type column's "Folder" is translated
// under the context QAbstractFileIconProvider since Qt 6, which Debian's qtbase_zh_CN of
// Qt 6.4 does not yet hold, and QFileSystemModel writes dates in QLocale::system(), the
// desktop's locale, not in the program's default (Chinese). The picker therefore takes an
// icon provider that names the types in Chinese and a proxy that writes the dates in the
// program's locale; the native dialog of a desktop theme would take neither, so Qt's own is
// used everywhere.
#pragma once

#include <QFileDialog>

namespace shrinkwell::app {

class CFolderPicker final : public QFileDialog {
  Q_OBJECT

 public:
  CFolderPicker(QWidget* owner, const QString& caption, const QString& start);

  // Runs the picker modally: the folder chosen, or "" when it was cancelled.
  static QString Choose(QWidget* owner, const QString& caption, const QString& start);
};

}  // namespace shrinkwell::app
