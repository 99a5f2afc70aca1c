/*
 * Runs a D-Bus daemon of the test's own and serves a fake notification service on it. PrivateBus
 * writes a bus config into a temporary folder, starts the daemon with it, and reads the bus
 * address the daemon prints. Connect hands out named connections, which the destructor closes.
 * FakeNotifications exports its slots on a connection, records each Notify, and sends the close
 * and action signals a desktop would. RoundTrip uses a GetCapabilities call to wait until earlier
 * traffic has been handled.
 */
#include "FakeNotifications.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QTest>

namespace {

constexpr int kStartMilliseconds = HelperProcess::kWaitMilliseconds;
constexpr char kPath[] = "/org/freedesktop/Notifications";
constexpr char kInterface[] = "org.freedesktop.Notifications";

// A session bus with no services to start and no limits on what the test does on it.
constexpr char kConfig[] = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

}  // namespace

PrivateBus::PrivateBus() {
    QFile config(m_folder.filePath(QStringLiteral("bus.conf")));
    // Any failure returns with m_address still empty, so IsRunning reports false.
    if (!config.open(QIODevice::WriteOnly) ||
        config.write(QString::fromLatin1(kConfig).arg(m_folder.path()).toUtf8()) < 0)
        return;
    config.close();
    // --nofork keeps the daemon a child that HelperProcess can stop, and --print-address=1 writes
    // the address to its standard output.
    if (!m_daemon.Launch(
            QStringLiteral("dbus-daemon"),
            {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
             QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")}))
        return;
    // Waits until a whole line is ready or a wait of kStartMilliseconds passes with no new output.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(kStartMilliseconds)) {
    }
    // Trimming drops the newline after the address. With no output, the address stays empty.
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
    for (const QString& name : m_names)
        QDBusConnection::disconnectFromBus(name);
}

QDBusConnection PrivateBus::Connect(const QString& name) {
    // The name is recorded first, so the destructor disconnects every connection made through
    // here.
    m_names << name;
    return QDBusConnection::connectToBus(m_address, name);
}

FakeNotifications::FakeNotifications(const QDBusConnection& connection) : m_connection(connection) {
    // Only slots are exported: Notify, GetCapabilities and CloseNotification become D-Bus methods,
    // while InvokeAction stays a plain C++ call.
    m_connection.registerObject(QLatin1String(kPath), this, QDBusConnection::ExportAllSlots);
    m_connection.registerService(QLatin1String(kInterface));
}

FakeNotifications::~FakeNotifications() {
    m_connection.unregisterService(QLatin1String(kInterface));
    m_connection.unregisterObject(QLatin1String(kPath));
}

uint FakeNotifications::Notify(const QString& appName, uint replacesId, const QString&,
                               const QString& summary, const QString& body,
                               const QStringList& actions, const QVariantMap& hints, int) {
    // A nonzero replacesId is reused as the id without advancing the counter. New notifications
    // get 1, 2, 3 in turn.
    const uint id = replacesId != 0 ? replacesId : m_nNextId++;
    m_notifications.push_back({appName, replacesId, summary, body, actions, hints, id});
    return id;
}

QStringList FakeNotifications::GetCapabilities() const {
    return {QStringLiteral("actions"), QStringLiteral("body")};
}

void FakeNotifications::CloseNotification(uint id) {
    // Only the signal is sent; the notification's record stays in m_notifications.
    QDBusMessage closed = QDBusMessage::createSignal(
        QLatin1String(kPath), QLatin1String(kInterface), QStringLiteral("NotificationClosed"));
    closed << id << 3u;  // closed by a call
    m_connection.send(closed);
}

void FakeNotifications::InvokeAction(uint id, const QString& key) {
    QDBusMessage invoked = QDBusMessage::createSignal(
        QLatin1String(kPath), QLatin1String(kInterface), QStringLiteral("ActionInvoked"));
    invoked << id << key;
    m_connection.send(invoked);
}

bool RoundTrip(const QDBusConnection& connection) {
    // The call goes to the service name on this connection, so its answer comes after everything
    // sent earlier.
    QDBusPendingCallWatcher watcher(connection.asyncCall(QDBusMessage::createMethodCall(
        QLatin1String(kInterface), QLatin1String(kPath), QLatin1String(kInterface),
        QStringLiteral("GetCapabilities"))));
    // Gives up after kStartMilliseconds; the watcher finishes on an error reply as well.
    if (!QTest::qWaitFor([&] { return watcher.isFinished(); }, kStartMilliseconds))
        return false;
    // Delivers the signals that arrived before the reply but are still queued.
    QCoreApplication::processEvents();
    return true;
}
