#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QObject>
#include <QString>

// Desktop notifications of alerts, through the freedesktop notification service on the session
// bus: a title, the alert item's name and a "Show" action (also taken when the notification
// itself is clicked) that asks for the item. A new notification replaces the one shown before.
// Where no bus or no notification service is there, Notify does nothing visible and never
// waits: the call is sent without waiting for its answer.
class CAlertNotifier : public QObject {
    Q_OBJECT
public:
    static constexpr char kService[] = "org.freedesktop.Notifications";
    static constexpr char kPath[] = "/org/freedesktop/Notifications";
    static constexpr char kInterface[] = "org.freedesktop.Notifications";
    static constexpr char kShowAction[] = "default";

    explicit CAlertNotifier(QObject* parent = nullptr);

    // The bus to notify on; the session bus unless set.
    void SetConnection(const QDBusConnection& connection);

    // Shows a notification for `itemName` (plain text) with `nAlerts` alerts in all; its action
    // emits ShowItemRequested(itemKey).
    void Notify(const QString& itemName, int nAlerts, const QByteArray& itemKey);
    // The service's id of the notification on the screen, 0 for none (or not yet answered).
    uint ShownId() const { return m_nId; }

signals:
    void ShowItemRequested(const QByteArray& itemKey);

private slots:
    void OnActionInvoked(uint id, const QString& action);
    void OnNotificationClosed(uint id, uint reason);

private:
    void Listen(bool on);

    QDBusConnection m_connection;
    uint m_nId = 0;  // the notification on the screen, 0 for none
    QByteArray m_itemKey;
};
