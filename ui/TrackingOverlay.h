#pragma once

#include <QBrush>
#include <QWidget>

// A frameless window that floats above everything to show where a drag would take a control:
// the splitter bars' tracking line and the sizing grip's rubber-band outline. The shape is cut
// with a window mask, so it needs no compositor, and hiding the window gives the screen back
// exactly as it was. It never takes focus or mouse input.
class CTrackingOverlay : public QWidget {
public:
    CTrackingOverlay();

    // A solid band covering `screenRect`.
    void ShowBand(const QRect& screenRect, const QBrush& brush);

    // The frame of a rounded rectangle covering `screenRect`: corner ellipses of
    // cornerDiameter x cornerDiameter, `thickness` pixels wide.
    void ShowRoundedFrame(const QRect& screenRect, int cornerDiameter, int thickness,
                          const QBrush& brush);

    void Erase() { hide(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowShape(const QRect& screenRect, const QRegion& mask, const QBrush& brush);

    QBrush m_brush;
};
