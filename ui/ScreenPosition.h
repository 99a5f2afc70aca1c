#pragma once

#include <QPoint>

class QWidget;

// Mapping between a widget's own coordinates and the screen's, taken from the geometry that its
// window records from the window system's move events. QWidget::mapToGlobal and mapFromGlobal
// go through the platform window's position instead, which on X11 can keep the place the window
// was created at after a window manager has put it elsewhere, until the window is next moved.
QPoint ScreenPosition(const QWidget* widget, const QPoint& local);
QPoint WidgetPosition(const QWidget* widget, const QPoint& screen);

// Places a dialog that is about to be shown over the middle of owner's window, inside the
// screen's available area. Qt's own centring maps through the platform window's position.
void CentreOnWindow(QWidget& dialog, const QWidget* owner);
