#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

// How a later start of Sentinex in the same working directory reaches the one that runs there:
// the running program listens on a local socket (InstanceLock::ChannelName), a later start
// sends "show" on it and ends, and the running window comes to the front.
class CInstanceChannel : public QObject {
    Q_OBJECT
public:
    explicit CInstanceChannel(QObject* parent = nullptr);

    // Listens on `name`, for this user only. The caller holds the instance lock, so a socket
    // left at that name by a program that crashed is removed first.
    bool Listen(const QString& name);

    // Asks the program listening on `name` to come to the front. False when none answers
    // within about a second (one that is just starting gets that long to listen).
    static bool AskToShow(const QString& name);

signals:
    void ShowRequested();

private:
    void OnNewConnection();

    QLocalServer m_server;
};
