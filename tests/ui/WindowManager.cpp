#include "WindowManager.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "ui/WindowSystem.h"

namespace {

bool Xdotool(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// Notes when the program receives a press of the left button.
class PressWatch : public QObject {
public:
    PressWatch() { qApp->installEventFilter(this); }
    ~PressWatch() override { qApp->removeEventFilter(this); }
    bool Seen() const { return m_bSeen; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            m_bSeen = true;
        return false;
    }

private:
    bool m_bSeen = false;
};

}  // namespace

OpenboxSession::OpenboxSession() {
    m_openbox.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_openbox.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!m_openbox.waitForStarted(5000))
        return;
    // Openbox announces what it does on the root window once it manages the screen.
    m_bRunning = QTest::qWaitFor([] { return windowsystem::CanMaximize(); }, 5000);
}

OpenboxSession::~OpenboxSession() {
    if (m_openbox.state() == QProcess::NotRunning)
        return;
    m_openbox.terminate();
    m_openbox.waitForFinished(5000);
    // A window manager that does not leave in time leaves the next test a managed screen.
    if (!QTest::qWaitFor([] { return !windowsystem::CanMaximize(); }, 2000))
        qWarning("openbox did not leave the screen");
}

bool OpenboxSession::WaitUntilPlaced(const QWidget& window, const QPoint& topLeft) {
    const QString expected = QStringLiteral("Position: %1,%2 ").arg(topLeft.x()).arg(topLeft.y());
    return QTest::qWaitFor(
        [&] {
            QProcess xdotool;
            xdotool.start(QStringLiteral("xdotool"),
                          {QStringLiteral("getwindowgeometry"), QString::number(window.winId())});
            xdotool.waitForFinished(5000);
            return QString::fromLatin1(xdotool.readAllStandardOutput()).contains(expected);
        },
        5000);
}

namespace realpointer {

bool MoveTo(const QPoint& global) {
    return Xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                    QString::number(global.x()), QString::number(global.y())});
}

bool Press() {
    return Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
}

bool Release() {
    return Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

bool Drag(const QPoint& from, const QPoint& to) {
    PressWatch watch;
    if (!MoveTo(from) || !Press())
        return false;
    // The program hands the drag over while it handles the press; its request reaches the
    // server when the event loop runs again.
    if (!QTest::qWaitFor([&] { return watch.Seen(); }, 5000))
        return false;
    QCoreApplication::processEvents();
    constexpr int kSteps = 4;
    for (int step = 1; step <= kSteps; ++step) {
        if (!MoveTo(from + (to - from) * step / kSteps))
            return false;
        QCoreApplication::processEvents();
    }
    return Release();
}

}  // namespace realpointer
