/*
 * Converts between widget and screen coordinates by adding the top-level window's recorded
 * geometry to the widget's offset inside that window. It centres dialogs on an owner window the
 * same way.
 */
#include "ui/ScreenPosition.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

QPoint ScreenPosition(const QWidget* widget, const QPoint& local) {
    const QWidget* window = widget->window();
    return window->geometry().topLeft() + widget->mapTo(window, local);
}

QPoint WidgetPosition(const QWidget* widget, const QPoint& screen) {
    const QWidget* window = widget->window();
    return widget->mapFrom(window, screen - window->geometry().topLeft());
}

void CentreOnWindow(QWidget& dialog, const QWidget* owner) {
    if (owner == nullptr)
        return;
    // The size it will show with: polished by its style, laid out.
    dialog.ensurePolished();
    dialog.adjustSize();
    const QPoint centre = owner->window()->geometry().center();
    QRect rect(QPoint(0, 0), dialog.size());
    rect.moveCenter(centre);
    if (const QScreen* screen = QGuiApplication::screenAt(centre)) {
        const QRect area = screen->availableGeometry();
        // The rectangle is clamped into the available area. With an area whose right edge is 1919
        // and a 400-wide dialog at left 1700, the left becomes 1519. A centre on no screen leaves
        // it unclamped.
        rect.moveLeft(std::max(area.left(), std::min(rect.left(), area.right() - rect.width())));
        rect.moveTop(std::max(area.top(), std::min(rect.top(), area.bottom() - rect.height())));
    }
    dialog.move(rect.topLeft());
}
