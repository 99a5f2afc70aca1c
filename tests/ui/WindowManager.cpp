#include "WindowManager.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "ui/WindowSystem.h"

namespace {

// Runs xdotool and keeps what it printed; false when it failed.
bool Xdotool(const QStringList& arguments, QByteArray* output = nullptr) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    if (!xdotool.waitForFinished(HelperProcess::kWaitMilliseconds) ||
        xdotool.exitStatus() != QProcess::NormalExit || xdotool.exitCode() != 0)
        return false;
    if (output)
        *output = xdotool.readAllStandardOutput();
    return true;
}

QString WindowId(const QWidget& widget) {
    return QString::number(widget.window()->winId());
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
    if (!m_openbox.Launch(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}))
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
    return QTest::qWaitFor([&] { return WindowGeometry(window).topLeft() == topLeft; }, 5000);
}

QRect OpenboxSession::WindowGeometry(const QWidget& widget) {
    QByteArray output;
    if (!Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), WindowId(widget)},
                 &output))
        return {};
    int values[4] = {0, 0, 0, 0};
    const char* const names[] = {"X=", "Y=", "WIDTH=", "HEIGHT="};
    for (const QByteArray& line : output.split('\n')) {
        for (int i = 0; i < 4; ++i) {
            if (line.startsWith(names[i]))
                values[i] = line.mid(int(qstrlen(names[i]))).toInt();
        }
    }
    return QRect(values[0], values[1], values[2], values[3]);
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

bool Click(const QWidget& widget, const QPoint& pos, int button) {
    const QPoint at = widget.mapTo(widget.window(), pos);
    return Xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                    QStringLiteral("--window"), WindowId(widget), QString::number(at.x()),
                    QString::number(at.y()), QStringLiteral("click"), QString::number(button)});
}

}  // namespace realpointer

namespace realkeyboard {

bool Type(const char* keysym) {
    return Xdotool({QStringLiteral("key"), QLatin1String(keysym)});
}

}  // namespace realkeyboard
