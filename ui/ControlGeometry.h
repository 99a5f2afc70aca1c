#pragma once

#include "platform/Rect.h"

// The arithmetic of the sizing grip and the splitter bars, kept free of toolkit types so that
// it can be checked without a display. Rectangles are edge-exclusive: right = left + width.
namespace geo {

struct Point {
    int x = 0;
    int y = 0;
};

struct Size {
    int cx = 0;
    int cy = 0;
};

using Rect = ::Rect;

bool operator==(Point a, Point b);
bool operator==(Size a, Size b);

// --- Sizing grip -----------------------------------------------------------------------------

// The frame allowance of the grip's size arithmetic: the window's client size during a drag is
// its outer size less this, and the outer size that is finally set adds it back.
inline constexpr Size kGripFrame{6, 3};

// Raises a pointer in window client coordinates to at least the minimum point.
Point ClampToMinPoint(Point clientPointer, Point minPoint);

// The window's tracked size for a pointer (window coordinates) that grabbed the grip at `grab`
// (grip coordinates): the size whose bottom-right corner follows the grip's, less the frame
// allowance, never below the minimum track size.
Size GripTrackSize(Point clientPointer, Point grab, Size gripSize, Size minTrack);

// The outer size the window takes when the drag ends: the tracked size plus the frame allowance.
Size GripOuterSize(Size trackSize);

// The grip's top-left in window client coordinates for the pointer (client coordinates).
Point GripPosition(Point clientPointer, Point grab, Size gripSize, Size minTrack);

// The grip's top-left so that its bottom-right corner meets the client area's.
Point GripDockedPosition(Size clientSize, Size gripSize);

// --- Splitter bar ----------------------------------------------------------------------------

// Keeps a vertical bar's pointer x (bar coordinates) between `margin.left` pixels inside the
// window's outer left edge and `margin.right` pixels inside its right edge; `outer` is the
// window's outer rectangle in bar coordinates. When the window is too narrow for both margins
// the left one wins.
int ClampBarPointerX(int x, const Rect& outer, int leftMargin, int rightMargin);

// Where the bar's leading edge goes when a drag ends with the pointer at `p` (bar coordinates).
Point BarDropPosition(const Rect& bar, Point p, bool horizontal);

// A neighbour to the left of a vertical bar keeps left, top and height; its right edge stops
// `gap` pixels before the bar.
Rect FitLeft(const Rect& neighbour, const Rect& bar, int gap);

// A neighbour above a horizontal bar keeps left, top and width; its bottom stops `gap` pixels
// above the bar.
Rect FitAbove(const Rect& neighbour, const Rect& bar, int gap);

// A neighbour below a horizontal bar keeps its size and left and starts `gap` pixels below it.
Rect PlaceBelow(const Rect& neighbour, const Rect& bar, int gap);

// A neighbour to the right of a vertical bar keeps its top, height and right edge; its left
// edge starts `gap` pixels after the bar.
Rect FitRight(const Rect& neighbour, const Rect& bar, int gap);

// The neighbour keeps left, top and height; its width becomes limit - 2 * gap - left.
Rect FitWidth(const Rect& neighbour, int rightLimit, int gap);

// A bar's extent along its length. Vertical: a top of 0 or more replaces the bar's top; a
// bottom of 0 makes the height the client height, a bottom above 0 makes it bottom - top.
// Horizontal: a left of 0 or more replaces the bar's left; a right of 0 makes the width the
// client width - left, a right above 0 makes it right - left, a negative right keeps the right
// edge. A negative top or left keeps the bar's own.
Rect VerticalExtent(const Rect& bar, int top, int bottom, int clientHeight);
Rect HorizontalExtent(const Rect& bar, int left, int right, int clientWidth);

}  // namespace geo
