/*
 * Answers capability questions from the Qt platform name, and on X11 from the EWMH properties that
 * the window manager publishes on the root window, read over the xcb connection that Qt already
 * holds. Each query interns atoms and reads properties with blocking round trips, and nothing is
 * cached, so the answers follow a window manager that starts or stops. Move and resize requests go
 * through the top-level QWindow, except where an off-screen widget or a misbehaving window manager
 * makes the caller track the drag itself.
 */
#include "ui/WindowSystem.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QOpenGLContext>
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
    // only_if_exists is 1, so an atom that no client has created comes back as XCB_ATOM_NONE
    // instead of being made; callers read that as unsupported. A null reply maps to the same
    // value.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 1, std::strlen(name), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

using Reply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

// Property `name` of `window`, of type `type`; null when the window or the property is missing.
Reply X11Property(xcb_connection_t* connection, xcb_window_t window, const char* name,
                  xcb_atom_t type) {
    const xcb_atom_t property = Atom(connection, name);
    if (property == XCB_ATOM_NONE)
        return Reply(nullptr, &std::free);
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, window, property, type, 0, 4096);
    return Reply(xcb_get_property_reply(connection, cookie, nullptr), &std::free);
}

xcb_connection_t* X11Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_window_t X11Root(xcb_connection_t* connection) {
    // The first screen's root window, where EWMH properties are kept.
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// Whether the root window's _NET_SUPPORTED list, which an EWMH window manager keeps while it
// runs, names `name`.
bool X11WindowManagerSupports(const char* name) {
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr)
        return false;
    const xcb_atom_t wanted = Atom(connection, name);
    const Reply reply =
        X11Property(connection, X11Root(connection), "_NET_SUPPORTED", XCB_ATOM_ATOM);
    if (wanted == XCB_ATOM_NONE || !reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, so dividing by the atom size gives the count; for example, 48
    // bytes hold 12 atoms.
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    return std::find(atoms, atoms + count, wanted) != atoms + count;
}

// The name that the running EWMH window manager gives itself; empty without one.
QByteArray X11WindowManagerName() {
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr)
        return {};
    const Reply check =
        X11Property(connection, X11Root(connection), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW);
    // The check window's id is one 32-bit value, so at least 4 bytes are needed.
    if (!check || check->format != 32 || xcb_get_property_value_length(check.get()) < 4)
        return {};
    const auto wm = *static_cast<const xcb_window_t*>(xcb_get_property_value(check.get()));
    // The name is read from the check window itself, typed UTF8_STRING. The bytes are not
    // NUL-terminated, so their length is passed along with them.
    const Reply name = X11Property(connection, wm, "_NET_WM_NAME", Atom(connection, "UTF8_STRING"));
    if (!name || name->format != 8)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(name.get())),
                      xcb_get_property_value_length(name.get()));
}

QWindow* TopLevelHandle(QWidget* widget) {
    QWidget* window = widget->window();
    // Widgets that are never shown on screen get no handle, so the move and resize requests report
    // false for them.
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

bool WindowsDrawWithOpenGL() {
    const QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    // A share context that exists but was not created successfully reports isValid as false.
    return (IsX11() || IsWayland()) && shared != nullptr && shared->isValid();
}

bool CanMinimize() {
    // Wayland compositors accept minimise requests without announcing support for them, so nothing
    // is checked there.
    if (IsWayland())
        return true;
    return IsX11() && X11WindowManagerSupports("_NET_WM_STATE_HIDDEN");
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
    // Weston's X11 window manager counts its shadow margins into the size of an X11 window
    // without decorations, which so grows by 64 pixels at the first step of the drag.
    if (IsX11() && X11WindowManagerName() == "Weston WM")
        return false;
    QWindow* handle = TopLevelHandle(widget);
    return handle != nullptr && handle->startSystemResize(edges);
}

}  // namespace windowsystem
