/*
 * Keeps two neighbouring widgets on either side of a draggable bar. The bar's orientation comes
 * from the rectangle it is built with. LayoutNeighbours applies one geometry rule to each
 * neighbour through Follow; it runs after every move and whenever the neighbours are set. While
 * the left button is held, a drag shows a dotted band on an overlay over the parent. The release
 * moves the bar, lays out the neighbours again and emits DragFinished with the parent's size.
 * Vertical bars are kept inside margins of the window's frame.
 */
#include "ui/SplitterBar.h"

#include <QMouseEvent>

#include "ui/AccessibleControls.h"
#include "ui/QtGeometry.h"
#include "ui/ScreenPosition.h"
#include "ui/TrackingOverlay.h"

namespace {

const int kInitialThickness = 6;
const int kLineWidth = 6;
const int kLeftMargin = 36;
const int kRightMargin = 36;
const QColor kBarColor(0, 0, 128);

}  // namespace

CSplitterBar::CSplitterBar(const QRect& rc, QWidget* parent)
    : QWidget(parent), m_bHorizontal(rc.width() > rc.height()) {
    InstallAccessibleControls();
    setGeometry(rc);
    setCursor(m_bHorizontal ? Qt::SizeVerCursor : Qt::SizeHorCursor);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBarColor);
    setPalette(pal);
    setAutoFillBackground(true);
    SetThickness(kInitialThickness);
}

CSplitterBar::~CSplitterBar() = default;

void CSplitterBar::SetNeighbours(QWidget* first, QWidget* second) {
    m_pFirst = first;
    m_pSecond = second;
    LayoutNeighbours();
}

// Only the thickness changes; the length along the bar is kept.
void CSplitterBar::SetThickness(int n) {
    if (m_bHorizontal) {
        resize(width(), n);
    } else {
        resize(n, height());
    }
}

void CSplitterBar::MoveToX(int x) {
    move(x, y());
    LayoutNeighbours();
}

void CSplitterBar::MoveToY(int y) {
    move(x(), y);
    LayoutNeighbours();
}

void CSplitterBar::KeepInsideWindow() {
    // Only vertical bars are clamped. A horizontal bar, or one without a parent, is left where it
    // is.
    if (m_bHorizontal || parentWidget() == nullptr) {
        return;
    }
    // The window's frame in the parent's coordinates: the screen position of the parent's origin
    // is subtracted.
    const QRect outer =
        window()->frameGeometry().translated(-ScreenPosition(parentWidget(), QPoint(0, 0)));
    // x is clamped against that frame with the 36-pixel left and right margins; the bar moves only
    // when this changes x.
    const int left = geo::ClampBarPointerX(x(), ToGeo(outer), kLeftMargin, kRightMargin);
    if (left != x()) {
        MoveToX(left);
    }
}

void CSplitterBar::FitNeighbourLeft(QWidget* neighbour) {
    Follow(neighbour, geo::FitLeft);
}

void CSplitterBar::FitNeighbourAbove(QWidget* neighbour) {
    Follow(neighbour, geo::FitAbove);
}

void CSplitterBar::PlaceNeighbourBelow(QWidget* neighbour) {
    Follow(neighbour, geo::PlaceBelow);
}

void CSplitterBar::FitNeighbourRight(QWidget* neighbour) {
    Follow(neighbour, geo::FitRight);
}

void CSplitterBar::FitNeighbourWidth(QWidget* neighbour, int rightLimit) {
    if (neighbour == nullptr) {
        return;
    }
    // -1 stands for the window's frame width less one gap at each side.
    if (rightLimit == -1) {
        rightLimit = window()->frameGeometry().width() - 2 * m_nGap;
    }
    neighbour->setGeometry(ToQt(geo::FitWidth(ToGeo(neighbour->geometry()), rightLimit, m_nGap)));
}

void CSplitterBar::SetVerticalExtent(int top, int bottom) {
    // Without a parent, the bar's own height is used.
    const int clientHeight = parentWidget() != nullptr ? parentWidget()->height() : height();
    setGeometry(ToQt(geo::VerticalExtent(ToGeo(geometry()), top, bottom, clientHeight)));
}

void CSplitterBar::SetHorizontalExtent(int left, int right) {
    const int clientWidth = parentWidget() != nullptr ? parentWidget()->width() : width();
    setGeometry(ToQt(geo::HorizontalExtent(ToGeo(geometry()), left, right, clientWidth)));
}

void CSplitterBar::LayoutNeighbours() {
    // A horizontal bar puts its first neighbour above and its second below; a vertical one puts
    // them left and right.
    if (m_bHorizontal) {
        FitNeighbourAbove(m_pFirst);
        PlaceNeighbourBelow(m_pSecond);
    } else {
        FitNeighbourLeft(m_pFirst);
        FitNeighbourRight(m_pSecond);
    }
}

void CSplitterBar::Follow(QWidget* neighbour, NeighbourRule rule) {
    // Qt repaints a control whose geometry changes, and leaves an unchanged one alone.
    if (neighbour != nullptr) {
        // Each rule is given the neighbour's rectangle, the bar's rectangle and the gap, and
        // returns the neighbour's new rectangle.
        neighbour->setGeometry(ToQt(rule(ToGeo(neighbour->geometry()), ToGeo(geometry()), m_nGap)));
    }
}

QPoint CSplitterBar::ClampPointer(const QPoint& local) const {
    if (m_bHorizontal) {
        return local;
    }
    // Here the frame is translated into the bar's own coordinates, because the pointer is local to
    // the bar.
    const QRect outer = window()->frameGeometry().translated(-ScreenPosition(this, QPoint(0, 0)));
    return QPoint(geo::ClampBarPointerX(local.x(), ToGeo(outer), kLeftMargin, kRightMargin),
                  local.y());
}

void CSplitterBar::mousePressEvent(QMouseEvent* event) {
    // Without a parent there is nothing to lay out or draw over, so the press goes to QWidget.
    if (event->button() != Qt::LeftButton || parentWidget() == nullptr) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Qt keeps the mouse with this widget until the button is released.
    m_bTracking = true;
}

void CSplitterBar::mouseMoveEvent(QMouseEvent* event) {
    if (!m_bTracking) {
        return;
    }
    const QPoint p = ClampPointer(event->position().toPoint());
    const QRect bar = geometry();
    // The 6-pixel band is centred on the pointer across the bar, in the parent's coordinates. A
    // vertical bar at x 200 with the pointer at local x 10 gets a band starting at x 207.
    const QRect line =
        m_bHorizontal
            ? QRect(bar.left(), bar.top() + p.y() - kLineWidth / 2, bar.width(), kLineWidth)
            : QRect(bar.left() + p.x() - kLineWidth / 2, bar.top(), kLineWidth, bar.height());
    if (!m_pLine) {
        // Made on the first move and kept for later drags.
        m_pLine = new CTrackingOverlay(parentWidget());
    }
    m_pLine->ShowBand(line, QBrush(Qt::black, Qt::Dense4Pattern));
}

void CSplitterBar::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_bTracking || event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint p = ClampPointer(event->position().toPoint());
    m_bTracking = false;
    if (m_pLine) {
        m_pLine->Erase();
    }
    // The drop place comes from the bar's rectangle, the clamped pointer and the orientation.
    move(ToQt(geo::BarDropPosition(ToGeo(geometry()), ToGeo(p), m_bHorizontal)));
    LayoutNeighbours();
    // A drag can only start with a parent, so the parent read here exists.
    emit DragFinished(parentWidget()->width(), parentWidget()->height());
}
