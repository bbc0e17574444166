// Desktop notifications reach a notification service on the session bus with their summary
// and body, and nothing fails when no service answers. Run under a private session bus
// (dbus-run-session); skipped where there is none.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QtTest>

#include "adapter/desktop_notifier.h"

using namespace shrinkwell::app;

// A stand-in for the desktop's notification service.
class FakeNotifications : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  QStringList received;  // "app|icon|summary|body|desktop-entry"

 public slots:
  Q_SCRIPTABLE uint Notify(const QString& app, uint, const QString& icon, const QString& summary,
                           const QString& body, const QStringList&, const QVariantMap& hints, int) {
    received << QStringList{app, icon, summary, body, hints.value("desktop-entry").toString()}.join(
        u'|');
    return uint(received.size());
  }
};

class DesktopNotifierTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    if (!QDBusConnection::sessionBus().isConnected()) QSKIP("no session bus");
  }

  void nothingFailsWithoutAService() {
    QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
        "org.freedesktop.Notifications"));
    NotifyDesktop("summary", "body");
  }

  void reachesTheService() {
    FakeNotifications service;
    QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY(bus.registerObject("/org/freedesktop/Notifications", &service,
                               QDBusConnection::ExportScriptableSlots));
    QVERIFY(bus.registerService("org.freedesktop.Notifications"));
    NotifyDesktop("瘦影工坊处理完毕", "已缩小 3 张照片");
    QTRY_COMPARE(service.received,
                 QStringList{"瘦影工坊|shrinkwell|瘦影工坊处理完毕|已缩小 3 张照片|shrinkwell"});
    bus.unregisterService("org.freedesktop.Notifications");
    bus.unregisterObject("/org/freedesktop/Notifications");
  }
};

QTEST_GUILESS_MAIN(DesktopNotifierTest)
#include "desktop_notifier_test.moc"
