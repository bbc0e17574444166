// The application icon from the program's resources.
#include "identity/app_icon.h"

namespace shrinkwell::app {

QIcon AppIcon() {
  QIcon icon;
  for (const int size : {16, 24, 32, 48, 256}) {
    icon.addFile(QStringLiteral(":/icons/shrinkwell-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace shrinkwell::app
