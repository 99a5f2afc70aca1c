#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include "HelperProcess.h"

class QWidget;

// A window manager on the test's display: openbox, started for one test and ended after it.
// The widget tests run on a bare Xvfb, where every window stands exactly where the program put
// it; a window manager places windows itself and tells the program afterwards, which is where
// some faults only show. Needs the openbox package.
class WindowManager {
public:
    WindowManager();

    // Whether openbox runs and manages the screen; otherwise Error() says why not.
    bool IsRunning() const { return m_bRunning; }
    const QString& Error() const { return m_strError; }

private:
    QTemporaryDir m_folder;
    HelperProcess m_process;
    bool m_bRunning = false;
    QString m_strError;
};

// Input and window geometry through the X server itself (xdotool, with the XTEST extension):
// what Qt's simulated events cannot show, since those carry the positions Qt computes. Needs the
// xdotool package. Each call returns false (or an empty rectangle) when xdotool failed.
namespace xserver {

// Moves the pointer to `pos` of `widget` (the X server places it relative to the window where
// the window really is) and clicks `button` (1 left, 3 right).
bool Click(const QWidget* widget, const QPoint& pos, int button);
// Presses and releases a key, named as X names it ("Menu", "Tab").
bool Key(const char* keysym);
// Where the window of `widget` really stands on the screen, without the window manager's frame.
QRect WindowGeometry(const QWidget* widget);

}  // namespace xserver
