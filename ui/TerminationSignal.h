#pragma once

#include <QObject>
#include <memory>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the GUI thread, so that a program ended
// by the session, by `kill` or by a closed terminal can save its state the way its own exit
// does. The signal handler only writes one byte into a pipe (the only safe thing it can do);
// a socket notifier on the other end emits Received from the event loop. One instance at a
// time; the previous handlers are put back when it is destroyed.
class TerminationSignal : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignal(QObject* parent = nullptr);
    ~TerminationSignal() override;

signals:
    void Received(int signalNumber);

private:
    void OnReadable();

    std::unique_ptr<QSocketNotifier> m_pNotifier;
};
