#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/ControlGeometry.h"

class CTrackingOverlay;

// A thin bar between panes that the user drags to move the boundary between them. A bar
// wider than tall is horizontal (dragged up and down), any other is vertical (dragged left and
// right). While the left button is held a tracking line shows where the bar will go; on release
// the bar's leading edge jumps there, its neighbours follow, and DragFinished asks the window to
// lay itself out again. All positions are in the parent's client coordinates.
//
// Neighbours: the first lies before the bar (to its left, or above it) and is fitted up to the
// bar; the second lies after it (below a horizontal bar, which moves it without resizing it; to
// the right of a vertical bar, which moves its left edge and keeps its right edge).
class CSplitterBar : public QWidget {
    Q_OBJECT
public:
    // Takes the geometry `rc` and settles to a thickness of 6 across its length.
    CSplitterBar(const QRect& rc, QWidget* parent);
    ~CSplitterBar() override;

    bool IsHorizontal() const { return m_bHorizontal; }
    void SetGap(int gap) { m_nGap = gap; }

    // Stores the neighbours (nullptr for none) and lays them out.
    void SetNeighbours(QWidget* first, QWidget* second);

    // The bar's height (horizontal) or width (vertical) becomes n; its position stays.
    void SetThickness(int n);

    // Move the bar's left (or top) edge, keeping the other coordinate, then lay out neighbours.
    void MoveToX(int x);
    void MoveToY(int y);

    // A vertical bar that lies closer to the window's edges than a drag may bring it (after the
    // window shrank) moves back inside those limits, so that both neighbours keep some width.
    void KeepInsideWindow();

    int GetLeft() const { return x(); }
    int GetTop() const { return y(); }

    void FitNeighbourLeft(QWidget* neighbour);
    void FitNeighbourAbove(QWidget* neighbour);
    void PlaceNeighbourBelow(QWidget* neighbour);
    void FitNeighbourRight(QWidget* neighbour);

    // The neighbour keeps left, top and height; its width becomes rightLimit - 2 * gap - left.
    // A limit of -1 stands for the window's outer width - 2 * gap.
    void FitNeighbourWidth(QWidget* neighbour, int rightLimit);

    // See geo::VerticalExtent and geo::HorizontalExtent.
    void SetVerticalExtent(int top, int bottom);
    void SetHorizontalExtent(int left, int right);

signals:
    // After a drag, with the parent's client width and height.
    void DragFinished(int cx, int cy);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The pointer in bar coordinates, kept off the window's edges for a vertical bar.
    QPoint ClampPointer(const QPoint& local) const;
    void LayoutNeighbours();
    using NeighbourRule = geo::Rect (*)(const geo::Rect& neighbour, const geo::Rect& bar, int gap);
    void Follow(QWidget* neighbour, NeighbourRule rule);

    int m_nGap = 4;
    bool m_bHorizontal = false;
    bool m_bTracking = false;
    QPointer<QWidget> m_pFirst;
    QPointer<QWidget> m_pSecond;
    QPointer<CTrackingOverlay> m_pLine;  // owned by the parent
};
