/*
 * Sends desktop notifications as asynchronous Notify calls and listens for the service's
 * ActionInvoked and NotificationClosed signals. m_nId holds the service's id for the latest
 * notification. It is passed as the id to replace, set from each reply, and cleared when that
 * notification closes or the bus changes. m_itemKey belongs to the latest Notify call, and a Show
 * action emits it.
 */
#include "ui/AlertNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace {

constexpr char kAppName[] = "Sentinex";
constexpr char kSummary[] = "Security alert";
constexpr int kDefaultTimeout = -1;  // the service decides
constexpr uchar kNormalUrgency = 1;

}  // namespace

CAlertNotifier::CAlertNotifier(QObject* parent)
    : QObject(parent), m_connection(QDBusConnection::sessionBus()) {
    Listen(true);
}

void CAlertNotifier::SetConnection(const QDBusConnection& connection) {
    // Matches on the old bus are dropped before the switch; the id is reset, since it came from
    // the old bus's service.
    Listen(false);
    m_connection = connection;
    m_nId = 0;
    Listen(true);
}

void CAlertNotifier::Listen(bool on) {
    // On an unconnected bus no signal match is added or removed.
    if (!m_connection.isConnected())
        return;
    const QLatin1String service(kService), path(kPath), interface(kInterface);
    if (on) {
        m_connection.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                             SLOT(OnActionInvoked(uint, QString)));
        m_connection.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                             SLOT(OnNotificationClosed(uint, uint)));
    } else {
        m_connection.disconnect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                                SLOT(OnActionInvoked(uint, QString)));
        m_connection.disconnect(service, path, interface, QStringLiteral("NotificationClosed"),
                                this, SLOT(OnNotificationClosed(uint, uint)));
    }
}

void CAlertNotifier::Notify(const QString& itemName, int nAlerts, const QByteArray& itemKey) {
    if (!m_connection.isConnected())
        return;
    // Services may read the body as markup.
    QString body = itemName.toHtmlEscaped();
    if (nAlerts > 1)
        body += QStringLiteral("\n(and %1 more)").arg(nAlerts - 1);
    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                       QLatin1String(kInterface), QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("urgency"), QVariant::fromValue(kNormalUrgency)}};
    // The arguments follow the order of the Notify method: application name, id to replace (0 for
    // a new one), empty icon, summary, body, action key and label pairs, hints and timeout.
    call << QString::fromLatin1(kAppName) << m_nId << QString() << QString::fromLatin1(kSummary)
         << body << QStringList{QLatin1String(kShowAction), QStringLiteral("Show")} << hints
         << kDefaultTimeout;
    m_itemKey = itemKey;
    auto* watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                const QDBusPendingReply<uint> reply = *finished;
                // Without a service the error is the answer; nothing else is to be done.
                if (reply.isValid())
                    m_nId = reply.value();
                finished->deleteLater();
            });
}

void CAlertNotifier::OnActionInvoked(uint id, const QString& action) {
    // Id 0 stands for no notification, so it never matches; actions on notifications with other
    // ids are ignored.
    if (id != 0 && id == m_nId && action == QLatin1String(kShowAction))
        emit ShowItemRequested(m_itemKey);
}

void CAlertNotifier::OnNotificationClosed(uint id, uint /*reason*/) {
    if (id == m_nId)
        m_nId = 0;
}
