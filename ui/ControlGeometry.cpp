/*
 * Pure integer geometry for a sizing grip and for splitter bars and their neighbouring controls,
 * shared through Point, Size and the edge-exclusive Rect. The grip functions turn a pointer
 * position and the grab offset inside the grip into a tracked window size, a final outer size and
 * a grip position, all clamped to the minimum track size. The bar functions clamp a dragged bar,
 * place it on drop, shrink or move the controls beside it, and stretch it along its length. Every
 * rectangle is built through MakeRect, so a negative computed width or height becomes zero.
 */
#include "ui/ControlGeometry.h"

#include <algorithm>

namespace geo {

namespace {

// A rectangle at (left, top) with a size that never goes below zero.
Rect MakeRect(int left, int top, int width, int height) {
    return Rect{left, top, left + std::max(width, 0), top + std::max(height, 0)};
}

}  // namespace

bool operator==(Point a, Point b) {
    return a.x == b.x && a.y == b.y;
}

bool operator==(Size a, Size b) {
    return a.cx == b.cx && a.cy == b.cy;
}

Point ClampToMinPoint(Point clientPointer, Point minPoint) {
    return Point{std::max(clientPointer.x, minPoint.x), std::max(clientPointer.y, minPoint.y)};
}

Size GripTrackSize(Point clientPointer, Point grab, Size gripSize, Size minTrack) {
    // The window's right edge sits where the grip's right edge now is: pointer (200, 150), grab
    // (4, 5) and grip 16 x 16 give 212 x 161, then 206 x 158 after the frame allowance.
    const int width = clientPointer.x - grab.x + gripSize.cx;
    const int height = clientPointer.y - grab.y + gripSize.cy;
    return Size{std::max(width - kGripFrame.cx, minTrack.cx),
                std::max(height - kGripFrame.cy, minTrack.cy)};
}

Size GripOuterSize(Size trackSize) {
    return Size{trackSize.cx + kGripFrame.cx, trackSize.cy + kGripFrame.cy};
}

Point GripPosition(Point clientPointer, Point grab, Size gripSize, Size minTrack) {
    // The lower bound keeps the grip's bottom-right corner from going above or left of the minimum
    // track size.
    return Point{std::max(clientPointer.x - grab.x, minTrack.cx - gripSize.cx),
                 std::max(clientPointer.y - grab.y, minTrack.cy - gripSize.cy)};
}

Point GripDockedPosition(Size clientSize, Size gripSize) {
    return Point{clientSize.cx - gripSize.cx, clientSize.cy - gripSize.cy};
}

int ClampBarPointerX(int x, const Rect& outer, int leftMargin, int rightMargin) {
    // Max is applied after min, so the left margin wins: outer 0 to 100 with margins 60 and 60
    // clamps any x to 60.
    return std::max(std::min(x, outer.right - rightMargin), outer.left + leftMargin);
}

Point BarDropPosition(const Rect& bar, Point p, bool horizontal) {
    return horizontal ? Point{bar.left, bar.top + p.y} : Point{bar.left + p.x, bar.top};
}

Rect FitLeft(const Rect& neighbour, const Rect& bar, int gap) {
    // Bar left 100, neighbour left 0 and gap 4 give width 96, so the right edge is 96.
    return MakeRect(neighbour.left, neighbour.top, bar.left - gap - neighbour.left,
                    neighbour.Height());
}

Rect FitAbove(const Rect& neighbour, const Rect& bar, int gap) {
    return MakeRect(neighbour.left, neighbour.top, neighbour.Width(),
                    bar.top - gap - neighbour.top);
}

Rect PlaceBelow(const Rect& neighbour, const Rect& bar, int gap) {
    return MakeRect(neighbour.left, bar.bottom + gap, neighbour.Width(), neighbour.Height());
}

Rect FitRight(const Rect& neighbour, const Rect& bar, int gap) {
    const int left = bar.right + gap;
    return MakeRect(left, neighbour.top, neighbour.right - left, neighbour.Height());
}

Rect FitWidth(const Rect& neighbour, int rightLimit, int gap) {
    // Limit 300, gap 5 and left 20 give width 280.
    return MakeRect(neighbour.left, neighbour.top, rightLimit - 2 * gap - neighbour.left,
                    neighbour.Height());
}

Rect VerticalExtent(const Rect& bar, int top, int bottom, int clientHeight) {
    const int newTop = top >= 0 ? top : bar.top;
    int height = bar.Height();
    // A bottom of 0 uses the whole client height even when the new top is above 0.
    if (bottom == 0) {
        height = clientHeight;
    } else if (bottom > 0) {
        height = bottom - newTop;
    }
    return MakeRect(bar.left, newTop, bar.Width(), height);
}

Rect HorizontalExtent(const Rect& bar, int left, int right, int clientWidth) {
    const int newLeft = left >= 0 ? left : bar.left;
    int width = bar.Width();
    if (right == 0) {
        width = clientWidth - newLeft;
    } else if (right < 0) {
        // Right edge 80 with a new left of 30 gives width 50, so the right edge stays at 80.
        width = bar.right - newLeft;
    } else {
        width = right - newLeft;
    }
    return MakeRect(newLeft, bar.top, width, bar.Height());
}

}  // namespace geo
