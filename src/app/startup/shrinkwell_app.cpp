// The application object and start-up.
#include "startup/shrinkwell_app.h"

#include "startup/folder_argument.h"
#include "dialog/message_boxes.h"
#include "startup/qt_translations.h"
#include "dialog/shrinkwell_dlg.h"

namespace shrinkwell::app {

CShrinkwellApp::CShrinkwellApp(int& argc, char** argv) : QApplication(argc, argv) {
  // The title of the framework's own boxes (field messages, help) is the program's name.
  setApplicationName(QStringLiteral("shrinkwell"));
  setDesktopFileName(QStringLiteral("shrinkwell"));
  InstallQtTranslations(*this);
}

int CShrinkwellApp::InitInstance() {
  CQtMessageBoxes boxes;
  CShrinkwellDlg dialog(boxes);
  const QString folder = FolderArgument(arguments());
  if (!folder.isEmpty()) dialog.OpenFolder(folder);
  dialog.exec();  // the result is not looked at
  return 0;
}

}  // namespace shrinkwell::app
