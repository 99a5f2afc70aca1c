#include "ui/TrackingOverlay.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

namespace {

// The pixels of a rounded rectangle with corner radius `radius`.
QRegion RoundedRegion(const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

}  // namespace

CTrackingOverlay::CTrackingOverlay()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
}

void CTrackingOverlay::ShowBand(const QRect& screenRect, const QBrush& brush) {
    ShowShape(screenRect, QRegion(0, 0, screenRect.width(), screenRect.height()), brush);
}

void CTrackingOverlay::ShowRoundedFrame(const QRect& screenRect, int cornerDiameter, int thickness,
                                        const QBrush& brush) {
    const QRectF outer(0, 0, screenRect.width(), screenRect.height());
    const QRectF inner = outer.adjusted(thickness, thickness, -thickness, -thickness);
    QRegion frame = RoundedRegion(outer, cornerDiameter / 2.0);
    if (inner.isValid()) {
        frame -= RoundedRegion(inner, qMax(0.0, cornerDiameter / 2.0 - thickness));
    }
    ShowShape(screenRect, frame, brush);
}

void CTrackingOverlay::ShowShape(const QRect& screenRect, const QRegion& mask,
                                 const QBrush& brush) {
    if (screenRect.isEmpty()) {
        hide();
        return;
    }
    m_brush = brush;
    setGeometry(screenRect);
    setMask(mask);
    show();
    raise();
    update();
}

void CTrackingOverlay::paintEvent(QPaintEvent*) {
    // A patterned brush shows white between its dots.
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(rect(), m_brush);
}
