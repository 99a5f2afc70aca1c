#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <vector>

#include "HelperProcess.h"

// A D-Bus bus of the test's own: a dbus-daemon that only this test talks to, so that nothing
// reaches (or starts) the desktop's services. Needs the dbus-daemon package.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();  // closes the connections made
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool IsRunning() const { return !m_address.isEmpty(); }
    // A new connection to the bus under its own name.
    QDBusConnection Connect(const QString& name);

private:
    QTemporaryDir m_folder;
    HelperProcess m_daemon;
    QString m_address;
    QStringList m_names;  // the connections made, closed at the end
};

// The freedesktop notification service, as far as a program uses it: records each
// notification and sends the signals a desktop sends when the user acts on one.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notification {
        QString appName;
        uint replacesId;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        uint id;
    };

    // Serves on `connection` until destroyed.
    explicit FakeNotifications(const QDBusConnection& connection);
    ~FakeNotifications() override;

    // The user clicks the notification (or its action `key`).
    void InvokeAction(uint id, const QString& key = QStringLiteral("default"));

    std::vector<Notification> m_notifications;

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expireTimeout);
    QStringList GetCapabilities() const;
    void CloseNotification(uint id);

private:
    QDBusConnection m_connection;
    uint m_nNextId = 1;
};

// Calls the notification service from `connection` and waits for the answer (an error where
// there is no service): everything sent before has then been handled on both sides, and the
// signals the service sent before answering have been delivered.
bool RoundTrip(const QDBusConnection& connection);
