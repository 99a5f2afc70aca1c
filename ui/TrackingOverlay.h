#pragma once

#include <QBrush>
#include <QPainterPath>
#include <QWidget>

// Shows where a drag would take a control (the splitter bars' tracking line, the sizing grip's
// rubber-band outline) on top of everything inside the window `host`: a transparent child that
// covers the window and paints only the shape. Drawing inside the window works on every window
// system, composited or not, and erasing it gives the window's own painting back. It never takes
// focus or mouse input. Shapes are in the host's coordinates and are clipped to it.
class CTrackingOverlay : public QWidget {
    Q_OBJECT
public:
    explicit CTrackingOverlay(QWidget* host);

    // A solid band covering `rect`.
    void ShowBand(const QRect& rect, const QBrush& brush);

    // The frame of a rounded rectangle covering `rect`: corner ellipses of
    // cornerDiameter x cornerDiameter, `thickness` pixels wide.
    void ShowRoundedFrame(const QRect& rect, int cornerDiameter, int thickness,
                          const QBrush& brush);

    void Erase();

    // What is shown now, in the host's coordinates; empty once erased.
    const QPainterPath& Shape() const { return m_shape; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowShape(const QPainterPath& shape, const QBrush& brush);

    QPainterPath m_shape;
    QBrush m_brush;
};
