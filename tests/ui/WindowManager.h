#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

#include "HelperProcess.h"

// Openbox running on the test display for as long as the object lives, and the real pointer
// (XTest, through xdotool), whose presses reach the window manager as a user's would. Tests
// that hand moves and resizes to the window manager need both: Qt's synthetic events never
// leave the program.
class OpenboxSession {
public:
    // Starts openbox and waits until it manages windows; Running() says whether it does.
    OpenboxSession();
    // Ends openbox and waits until it has handed the windows back.
    ~OpenboxSession();
    OpenboxSession(const OpenboxSession&) = delete;
    OpenboxSession& operator=(const OpenboxSession&) = delete;

    bool Running() const { return m_bRunning; }

    // Waits until the X server has `window` at `topLeft` (Qt records a move before the window
    // manager carries it out).
    static bool WaitUntilPlaced(const QWidget& window, const QPoint& topLeft);
    // Where the X server has the window of `widget`, without the window manager's frame; an
    // empty rectangle when it cannot be asked.
    static QRect WindowGeometry(const QWidget& widget);

private:
    HelperProcess m_openbox;
    bool m_bRunning = false;
};

// The X server's pointer, driven as a user would drive it. Each call returns once the server
// has the event.
namespace realpointer {
bool MoveTo(const QPoint& global);
bool Press();
bool Release();
// Presses at `from`, moves to `to` in a few steps, releases there.
bool Drag(const QPoint& from, const QPoint& to);
// Clicks `button` (1 left, 3 right) at `pos` of `widget`, placed by the X server relative to
// where the window really is, whatever Qt believes of its place.
bool Click(const QWidget& widget, const QPoint& pos, int button);
}  // namespace realpointer

// The X server's keyboard.
namespace realkeyboard {
// Presses and releases a key, named as X names it ("Menu", "Tab").
bool Type(const char* keysym);
}  // namespace realkeyboard
