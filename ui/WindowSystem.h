#pragma once

#include <Qt>

class QWidget;

// What the desktop's window system lets the program do with its own windows, and the requests
// that hand a move, a resize or a maximise over to it. X11 lets a program place its windows and
// tells it when they are minimised; Wayland compositors do neither, but every one of them, and
// every EWMH window manager on X11, moves and resizes a window interactively on request.
namespace windowsystem {

// Whether a program may place its own top-level windows.
bool CanPlaceWindows();

// Whether a window mask cuts what is shown (X11's shape extension), not only where input goes.
bool MaskShapesWindows();

// Whether windows can draw with OpenGL: on X11 and Wayland when the shared context that the
// browser engine asks for was made. Elsewhere (offscreen, VNC, a display without OpenGL) a
// window made for OpenGL could not show at all.
bool WindowsDrawWithOpenGL();

// Whether the platform tells a program that its window was minimised.
bool ReportsMinimisation();

// Whether something minimises windows on request: a Wayland compositor, or an X11 window
// manager that announces the hidden state (weston's does not). Asked anew each time.
bool CanMinimize();

// Whether something maximises windows on request: a Wayland compositor, or an X11 window
// manager that announces the maximised states. Asked anew each time, as window managers come
// and go.
bool CanMaximize();

// Hands the pointer drag that is in progress over to the window system, which moves or resizes
// `widget`'s window until the button is released. False where the platform offers no such
// thing (X11 without a window manager) or does it wrongly (weston's X11 window manager sizes a
// window without decorations wrongly): the caller then tracks the drag itself.
bool StartSystemMove(QWidget* widget);
bool StartSystemResize(QWidget* widget, Qt::Edges edges);

}  // namespace windowsystem
