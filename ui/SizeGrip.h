#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include "ui/ControlGeometry.h"

class CTrackingOverlay;

// The corner grip that resizes the window it sits in (its parent, which must be that window).
// Wherever the window system resizes windows interactively (Wayland compositors, X11 window
// managers), a press hands the drag over to it, as Qt's own size grip does: the window then
// follows the pointer, within its minimum size. Elsewhere the grip tracks the drag itself: while
// the left button is held a rounded outline inside the window shows the size the window would
// get, and the window takes that size when the button is released. The pointer is never let
// further up or left than the minimum point, and the window never gets smaller than the minimum
// track size (100 x 100, or the window's own minimum size when that is larger) plus the frame
// allowance. The grip paints nothing itself: the window's own painting shows through.
class CSizeGrip : public QWidget {
    Q_OBJECT
public:
    explicit CSizeGrip(QWidget* parent, const QSize& size = QSize(16, 16));
    ~CSizeGrip() override;

    // The lowest pointer position during a drag, in the window's client coordinates.
    void SetMinPoint(int x, int y);
    bool IsTracking() const { return m_bTracking; }

    // Puts the grip's bottom-right corner on the window's client bottom-right corner.
    void DockToCorner();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The event's pointer in the window's coordinates, raised to the minimum point. The tracking
    // works in the window's own coordinates only, and sizes the window itself, not a frame
    // around it: a window under XWayland may not know where it is on the screen, and weston's
    // window manager puts invisible margins around a window without decorations.
    QPoint ClientPointer(const QMouseEvent* event) const;
    geo::Size MinTrackSize() const;
    geo::Size TrackSize(const QPoint& clientPointer) const;

    geo::Point m_ptGrab;
    geo::Point m_ptMin;
    bool m_bTracking = false;
    QPointer<CTrackingOverlay> m_pOutline;  // owned by the window
};
