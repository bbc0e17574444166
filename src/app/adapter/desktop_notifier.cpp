// Desktop notifications over Qt D-Bus.
#include "adapter/desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

#include "identity/app_identity.h"

namespace shrinkwell::app {

void NotifyDesktop(const QString& summary, const QString& body) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"),
      QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout)
  const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("shrinkwell")}};
  call << QString::fromUtf8(kProductName) << uint(0) << QStringLiteral("shrinkwell") << summary
       << body << QStringList() << hints << int(-1);
  // A call without a wait for its answer: an error (no service) is dropped by the bus.
  bus.send(call);
}

}  // namespace shrinkwell::app
