/*
 * Tests the pure geometry helpers behind the resize grip and the splitter bars. Each case passes
 * plain points, sizes and rectangles and checks the exact coordinates that come back, so the
 * expected numbers also show each helper's arithmetic.
 */
#include "ui/ControlGeometry.h"

#include <gtest/gtest.h>

using geo::Point;
using geo::Rect;
using geo::Size;

TEST(GripGeometryTest, PointerStaysAtOrBeyondTheMinimumPoint) {
    // Each axis is raised separately to the minimum: x 10 becomes 620 while y 900 stays, and a
    // point already beyond both is returned as it is.
    EXPECT_EQ(geo::ClampToMinPoint(Point{10, 900}, Point{620, 435}), (Point{620, 900}));
    EXPECT_EQ(geo::ClampToMinPoint(Point{700, 20}, Point{620, 435}), (Point{700, 435}));
    EXPECT_EQ(geo::ClampToMinPoint(Point{700, 500}, Point{620, 435}), (Point{700, 500}));
}

TEST(GripGeometryTest, WindowCornerFollowsTheGripButNeverBelowTheMinimumTrackSize) {
    const Size grip{16, 16};
    const Point grab{8, 8};
    const Size minTrack{100, 100};
    // Grip dragged so that its bottom-right lands at (900, 700) in the window.
    const Size track = geo::GripTrackSize(Point{892, 692}, grab, grip, minTrack);
    EXPECT_EQ(track, (Size{894, 697}));
    EXPECT_EQ(geo::GripOuterSize(track), (Size{900, 700}));
    // Far up and left: the outer size stops at the minimum plus the frame allowance.
    const Size smallest = geo::GripTrackSize(Point{0, 0}, grab, grip, minTrack);
    // The minimum track of 100×100 plus the same 6 and 3 gives 106×103, however far the pointer
    // goes.
    EXPECT_EQ(geo::GripOuterSize(smallest), (Size{106, 103}));
}

TEST(GripGeometryTest, GripPositionKeepsItsGrabOffsetAndDocks) {
    // The position is the pointer less the grab offset (500 − 8 = 492), but never below the
    // minimum size less the grip (100 − 16 = 84) on either axis.
    EXPECT_EQ(geo::GripPosition(Point{500, 400}, Point{8, 8}, Size{16, 16}, Size{100, 100}),
              (Point{492, 392}));
    EXPECT_EQ(geo::GripPosition(Point{-50, 3}, Point{8, 8}, Size{16, 16}, Size{100, 100}),
              (Point{84, 84}));
    // Docked, the grip sits in the window's bottom-right corner: 800 − 16 = 784 and 600 − 16 =
    // 584.
    EXPECT_EQ(geo::GripDockedPosition(Size{800, 600}, Size{16, 16}), (Point{784, 584}));
}

TEST(SplitterGeometryTest, VerticalBarPointerKeepsItsMarginsFromTheWindowEdges) {
    // The window's outer rectangle seen from a bar that sits at x = 200 in an 800-wide window.
    const Rect outer{-200, -68, 600, 532};
    struct Case {
        int x;
        int expected;
    } cases[] = {{-500, -164}, {-164, -164}, {0, 0}, {564, 564}, {900, 564}};
    for (const Case& c : cases) {
        EXPECT_EQ(geo::ClampBarPointerX(c.x, outer, 36, 36), c.expected) << c.x;
    }
    // Too narrow for both margins: the left one wins.
    EXPECT_EQ(geo::ClampBarPointerX(0, Rect{0, 0, 50, 10}, 36, 36), 36);
}

TEST(SplitterGeometryTest, DropMovesTheLeadingEdgeToThePointer) {
    const Rect bar{200, 68, 203, 500};
    // The pointer is an offset from the bar's top-left, and only one axis moves. Vertical bars
    // take x 200 − 40 = 160, and horizontal ones take y 68 + 77 = 145.
    EXPECT_EQ(geo::BarDropPosition(bar, Point{-40, 77}, false), (Point{160, 68}));
    EXPECT_EQ(geo::BarDropPosition(bar, Point{-40, 77}, true), (Point{200, 145}));
}

TEST(SplitterGeometryTest, NeighboursFollowTheBarAndNeverGetANegativeSize) {
    const Rect vbar{200, 68, 203, 500};
    const Rect hbar{0, 505, 800, 508};
    // Neighbours stop one gap short of the bar: 200 − 1 = 199 on the left, 203 + 1 = 204 on the
    // right, 505 − 1 = 504 above.
    EXPECT_EQ(geo::FitLeft(Rect{10, 70, 150, 400}, vbar, 1), (Rect{10, 70, 199, 400}));
    EXPECT_EQ(geo::FitRight(Rect{300, 70, 792, 400}, vbar, 1), (Rect{204, 70, 792, 400}));
    EXPECT_EQ(geo::FitAbove(Rect{10, 70, 150, 400}, hbar, 1), (Rect{10, 70, 150, 504}));
    // PlaceBelow moves the rectangle rather than resizing it. The top goes to 508 + 1 = 509 and
    // the height of 70 is kept, so the bottom becomes 579.
    EXPECT_EQ(geo::PlaceBelow(Rect{10, 520, 790, 590}, hbar, 1), (Rect{10, 509, 790, 579}));
    EXPECT_EQ(geo::FitWidth(Rect{206, 70, 300, 400}, 794, 1), (Rect{206, 70, 792, 400}));
    // A bar dragged past a neighbour's far edge leaves it empty, not inverted.
    EXPECT_EQ(geo::FitLeft(Rect{10, 70, 150, 400}, Rect{5, 68, 8, 500}, 1),
              (Rect{10, 70, 10, 400}));
    EXPECT_EQ(geo::FitAbove(Rect{10, 70, 150, 400}, Rect{0, 40, 800, 43}, 1),
              (Rect{10, 70, 150, 70}));
}

TEST(SplitterGeometryTest, ExtentsFollowTheirArguments) {
    const Rect vbar{200, 10, 203, 20};
    // A bottom of 0 is taken as top plus the given height (68 + 600 = 668). −1 for both leaves the
    // bar's own extent.
    EXPECT_EQ(geo::VerticalExtent(vbar, 68, 505, 600), (Rect{200, 68, 203, 505}));
    EXPECT_EQ(geo::VerticalExtent(vbar, 68, 0, 600), (Rect{200, 68, 203, 668}));
    EXPECT_EQ(geo::VerticalExtent(vbar, -1, -1, 600), vbar);
    const Rect hbar{50, 300, 100, 303};
    // A horizontal right of 0 becomes the given width itself (800), not left plus width, as the
    // left-20 case shows. −1 keeps the bar's own right of 100.
    EXPECT_EQ(geo::HorizontalExtent(hbar, 0, 0, 800), (Rect{0, 300, 800, 303}));
    EXPECT_EQ(geo::HorizontalExtent(hbar, 20, 0, 800), (Rect{20, 300, 800, 303}));
    EXPECT_EQ(geo::HorizontalExtent(hbar, 10, -1, 800), (Rect{10, 300, 100, 303}));
    EXPECT_EQ(geo::HorizontalExtent(hbar, 10, 400, 800), (Rect{10, 300, 400, 303}));
}
