// The application icon (IDR_APP_ICON): the window's icon and the about box's picture.
#pragma once

#include <QIcon>

namespace shrinkwell::app {

// The icon with its pictures at 16, 24, 32, 48 and 256 pixels.
QIcon AppIcon();

}  // namespace shrinkwell::app
