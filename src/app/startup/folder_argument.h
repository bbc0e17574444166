// The command line of the window: `shrinkwell [FOLDER]`. Started with a folder (as file
// managers do through the desktop entry and their actions), the window opens on it.
#pragma once

#include <QString>
#include <QStringList>

namespace shrinkwell::app {

// The folder named by `arguments` (the program's name first, then what the command line
// gives), as an absolute path without "." or ".." parts, relative ones taken from the
// working folder. Empty when no argument is given or the first one is not a folder (a file,
// a missing path): the window then opens as it always does.
QString FolderArgument(const QStringList& arguments);

}  // namespace shrinkwell::app
