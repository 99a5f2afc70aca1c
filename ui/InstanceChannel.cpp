/*
 * Carries a one-line show request over a local socket. The listening side reads one line from each
 * connection, emits ShowRequested when the line matches, then disconnects. The asking side retries
 * the connection with short pauses and reports whether the request was written.
 */
#include "ui/InstanceChannel.h"

#include <QLocalSocket>
#include <QThread>

namespace {

const QByteArray kShowRequest = QByteArrayLiteral("show\n");
constexpr int kConnectAttempts = 10;
constexpr int kAttemptPauseMilliseconds = 100;
constexpr int kWriteTimeoutMilliseconds = 1000;

}  // namespace

CInstanceChannel::CInstanceChannel(QObject* parent) : QObject(parent) {
    // Only the current user may connect.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &CInstanceChannel::OnNewConnection);
}

bool CInstanceChannel::Listen(const QString& name) {
    // Clears a socket file left at that name, which would otherwise make listen fail.
    QLocalServer::removeServer(name);
    return m_server.listen(name);
}

void CInstanceChannel::OnNewConnection() {
    // One newConnection signal can stand for several pending sockets, so the loop drains them all.
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A partial line waits, since readyRead fires again as more bytes arrive.
            if (!socket->canReadLine())
                return;
            if (socket->readLine() == kShowRequest)
                emit ShowRequested();
            socket->disconnectFromServer();
        });
    }
}

bool CInstanceChannel::AskToShow(const QString& name) {
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        if (attempt > 0)
            QThread::msleep(kAttemptPauseMilliseconds);
        QLocalSocket socket;
        socket.connectToServer(name);
        if (!socket.waitForConnected(kWriteTimeoutMilliseconds))
            continue;
        socket.write(kShowRequest);
        // Written at once into the socket, or after waiting for room in it.
        return socket.waitForBytesWritten(kWriteTimeoutMilliseconds) || socket.bytesToWrite() == 0;
    }
    return false;
}
