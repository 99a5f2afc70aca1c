/*
 * Draws one shape on a transparent child stretched over its host. ShowBand and ShowRoundedFrame
 * build a painter path and pass it to ShowShape, which stores it with its brush, raises and shows
 * the overlay, and repaints only the area it touches. Erase clears the path and hides the overlay.
 */
#include "ui/TrackingOverlay.h"

#include <QPainter>

CTrackingOverlay::CTrackingOverlay(QWidget* host) : QWidget(host) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void CTrackingOverlay::ShowBand(const QRect& rect, const QBrush& brush) {
    QPainterPath band;
    band.addRect(rect);
    ShowShape(band, brush);
}

void CTrackingOverlay::ShowRoundedFrame(const QRect& rect, int cornerDiameter, int thickness,
                                        const QBrush& brush) {
    const QRectF outer(rect);
    // Insets by thickness on each side, so 100x40 with thickness 3 leaves a 94x34 hole. When no
    // area is left, inner is invalid and the whole rounded rect is filled.
    const QRectF inner = outer.adjusted(thickness, thickness, -thickness, -thickness);
    const qreal radius = cornerDiameter / 2.0;
    QPainterPath frame;
    frame.addRoundedRect(outer, radius, radius);
    if (inner.isValid()) {
        QPainterPath hole;
        hole.addRoundedRect(inner, qMax(0.0, radius - thickness), qMax(0.0, radius - thickness));
        frame = frame.subtracted(hole);
    }
    ShowShape(frame, brush);
}

void CTrackingOverlay::Erase() {
    // Hiding repaints what lay under the shape.
    m_shape = QPainterPath();
    hide();
}

void CTrackingOverlay::ShowShape(const QPainterPath& shape, const QBrush& brush) {
    // Only the old and the new shape need painting again, not the panes between them.
    const QRect dirty = (m_shape.boundingRect() | shape.boundingRect()).toAlignedRect();
    m_shape = shape;
    m_brush = brush;
    // Re-covers the host each time, because the host may have been resized since the last shape.
    if (parentWidget() != nullptr)
        setGeometry(parentWidget()->rect());
    raise();
    show();
    update(dirty.adjusted(-1, -1, 1, 1));
}

void CTrackingOverlay::paintEvent(QPaintEvent*) {
    // A patterned brush shows white between its dots.
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(m_shape);
    painter.setBrush(m_brush);
    painter.drawPath(m_shape);
}
