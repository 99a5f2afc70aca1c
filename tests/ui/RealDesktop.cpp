/*
 * Runs openbox for a test and drives pointer, keys and window geometry through xdotool on the X
 * server. The WindowManager constructor starts openbox with a start-up command that touches a file
 * in its own temporary folder, and waits for that file to appear as the sign that openbox manages
 * the screen; if either step fails, m_strError keeps the reason. Each xserver function starts one
 * xdotool process through RunXdotool.
 */
#include "RealDesktop.h"

#include <QFileInfo>
#include <QTest>
#include <QWidget>

namespace {

constexpr int kXdotoolMilliseconds = 5000;

bool RunXdotool(const QStringList& arguments, QByteArray* output = nullptr) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    // A timeout, a crash or a nonzero exit all give false and leave *output as it was, so callers
    // fall back to their own defaults.
    if (!xdotool.waitForFinished(kXdotoolMilliseconds) ||
        xdotool.exitStatus() != QProcess::NormalExit || xdotool.exitCode() != 0)
        return false;
    if (output)
        *output = xdotool.readAllStandardOutput();
    return true;
}

QString WindowId(const QWidget* widget) {
    // Click maps pos into the top-level window's coordinates, so xdotool is given that window's id
    // to match.
    return QString::number(widget->window()->winId());
}

}  // namespace

WindowManager::WindowManager() {
    const QString ready = m_folder.filePath(QStringLiteral("ready"));
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // openbox runs the start-up command once it manages the screen.
    if (!m_process.Launch(QStringLiteral("openbox"),
                          {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                           QStringLiteral("touch ") + ready})) {
        m_strError = QStringLiteral("openbox did not start: ") + m_process.errorString();
        return;
    }
    m_bRunning =
        QTest::qWaitFor([&] { return QFileInfo::exists(ready); }, HelperProcess::kWaitMilliseconds);
    if (!m_bRunning)
        m_strError = QStringLiteral("openbox did not take the screen (another window manager?)");
}

namespace xserver {

bool Click(const QWidget* widget, const QPoint& pos, int button) {
    const QPoint at = widget->mapTo(widget->window(), pos);
    return RunXdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                       QStringLiteral("--window"), WindowId(widget), QString::number(at.x()),
                       QString::number(at.y()), QStringLiteral("click"), QString::number(button)});
}

bool Key(const char* keysym) {
    return RunXdotool({QStringLiteral("key"), QLatin1String(keysym)});
}

QRect WindowGeometry(const QWidget* widget) {
    QByteArray output;
    if (!RunXdotool(
            {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), WindowId(widget)},
            &output))
        return {};
    // Fields absent from the output stay zero, so a failed or partial parse still yields a
    // rectangle.
    int values[4] = {0, 0, 0, 0};
    const char* const names[] = {"X=", "Y=", "WIDTH=", "HEIGHT="};
    for (const QByteArray& line : output.split('\n')) {
        for (int i = 0; i < 4; ++i) {
            // Example: the line "WIDTH=800" matches names[2], and mid(6) leaves "800".
            if (line.startsWith(names[i]))
                values[i] = line.mid(int(qstrlen(names[i]))).toInt();
        }
    }
    return QRect(values[0], values[1], values[2], values[3]);
}

}  // namespace xserver
