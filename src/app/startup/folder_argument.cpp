// The window's command line.
#include "startup/folder_argument.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

namespace shrinkwell::app {

QString FolderArgument(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("the folder to open"));
  // Unknown options are not refused: the window starts whatever it is given.
  parser.parse(arguments);
  const QStringList positional = parser.positionalArguments();
  if (positional.isEmpty() || positional.front().isEmpty()) return {};
  const QFileInfo folder(positional.front());
  if (!folder.isDir()) return {};
  return QDir::cleanPath(folder.absoluteFilePath());
}

}  // namespace shrinkwell::app
