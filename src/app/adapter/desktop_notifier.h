// Desktop notifications: a short message that the desktop shows outside the window, over the
// session bus (org.freedesktop.Notifications). Where no bus or no notification service runs,
// nothing is shown and nothing fails.
#pragma once

#include <QString>

namespace shrinkwell::app {

// Hands the notification to the desktop's service and returns at once; never waits for an
// answer.
void NotifyDesktop(const QString& summary, const QString& body);

}  // namespace shrinkwell::app
