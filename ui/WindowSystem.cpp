#include "ui/WindowSystem.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <xcb/xcb.h>

namespace {

bool IsWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool IsX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 1, std::strlen(name), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Whether the root window's _NET_SUPPORTED list, which an EWMH window manager keeps while it
// runs, names `name`.
bool X11WindowManagerSupports(const char* name) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr)
        return false;
    xcb_connection_t* connection = x11->connection();
    const xcb_atom_t supported = Atom(connection, "_NET_SUPPORTED");
    const xcb_atom_t wanted = Atom(connection, name);
    if (supported == XCB_ATOM_NONE || wanted == XCB_ATOM_NONE)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    return std::find(atoms, atoms + count, wanted) != atoms + count;
}

QWindow* TopLevelHandle(QWidget* widget) {
    QWidget* window = widget->window();
    if (window->testAttribute(Qt::WA_DontShowOnScreen))
        return nullptr;
    return window->windowHandle();
}

}  // namespace

namespace windowsystem {

bool CanPlaceWindows() {
    return !IsWayland();
}

bool MaskShapesWindows() {
    return IsX11();
}

bool ReportsMinimisation() {
    return !IsWayland();
}

bool CanMaximize() {
    if (IsWayland())
        return true;
    return IsX11() && X11WindowManagerSupports("_NET_WM_STATE_MAXIMIZED_VERT");
}

bool StartSystemMove(QWidget* widget) {
    QWindow* handle = TopLevelHandle(widget);
    return handle != nullptr && handle->startSystemMove();
}

bool StartSystemResize(QWidget* widget, Qt::Edges edges) {
    QWindow* handle = TopLevelHandle(widget);
    return handle != nullptr && handle->startSystemResize(edges);
}

}  // namespace windowsystem
