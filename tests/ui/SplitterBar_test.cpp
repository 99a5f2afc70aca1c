/*
 * Checks CSplitterBar against a fixed 800 x 600 layout by driving it with method calls or
 * synthetic drags, then reading back the bar's and its neighbours' geometry. With a gap of 1 and a
 * thickness of 3, the left neighbour ends one pixel before the bar and the right one starts four
 * pixels after its left edge, keeping its own right edge. Each drag sends DragFinished with the
 * window's size and shows a tracking overlay only while the button is down.
 */
#include "ui/SplitterBar.h"

#include <QSignalSpy>

#include "UiTest.h"
#include "ui/TrackingOverlay.h"

namespace {

// An 800 x 600 window with a tree and a content pane beside a vertical bar, and a banner below
// a horizontal bar, laid out the way the main window does it.
class SplitterBarTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        m_tree = new QWidget(m_host.get());
        m_tree->setGeometry(10, 70, 190, 400);
        m_content = new QWidget(m_host.get());
        m_content->setGeometry(300, 70, 490, 400);
        m_banner = new QWidget(m_host.get());
        m_banner->setGeometry(10, 520, 780, 70);
        // A 3 x 430 rectangle is taller than wide, so this bar is vertical; the 800 x 3 one below
        // is horizontal.
        m_vbar = new CSplitterBar(QRect(200, 68, 3, 430), m_host.get());
        m_hbar = new CSplitterBar(QRect(0, 500, 800, 3), m_host.get());
        ShowHost(QRect(100, 80, 800, 600));
    }

    // Presses the left button on `bar` at `from`, drags to `to` (bar coordinates), releases.
    static void Drag(CSplitterBar* bar, QPoint from, QPoint to) {
        QTest::mousePress(bar, Qt::LeftButton, {}, from);
        QTest::mouseMove(bar, to);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
    }

    QWidget* m_tree = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_banner = nullptr;
    CSplitterBar* m_vbar = nullptr;
    CSplitterBar* m_hbar = nullptr;
};

TEST_F(SplitterBarTest, AttachTakesOrientationFromShapeAndSettlesToSixPixels) {
    EXPECT_FALSE(m_vbar->IsHorizontal());
    // The 3-pixel width given at construction becomes 6 before any thickness is set.
    EXPECT_EQ(m_vbar->geometry(), QRect(200, 68, 6, 430));
    EXPECT_TRUE(m_hbar->IsHorizontal());
    EXPECT_EQ(m_hbar->geometry(), QRect(0, 500, 800, 6));
    EXPECT_EQ(m_vbar->cursor().shape(), Qt::SizeHorCursor);
    EXPECT_EQ(m_hbar->cursor().shape(), Qt::SizeVerCursor);
}

TEST_F(SplitterBarTest, VerticalBarFitsItsNeighboursAndMovesWithThem) {
    m_vbar->SetGap(1);
    m_vbar->SetThickness(3);
    m_vbar->SetNeighbours(m_tree, m_content);
    // The tree's right edge moves to 200 - 1 = 199 (exclusive), so 199 - 10 = 189.
    EXPECT_EQ(m_tree->geometry(), QRect(10, 70, 189, 400));
    // The left edge is 200 + 3 + 1 = 204; the right edge stays at 790, leaving 586.
    EXPECT_EQ(m_content->geometry(), QRect(204, 70, 586, 400));

    m_vbar->MoveToX(250);
    EXPECT_EQ(m_vbar->GetLeft(), 250);
    EXPECT_EQ(m_vbar->GetTop(), 68);
    EXPECT_EQ(m_tree->width(), 239);
    EXPECT_EQ(m_content->geometry(), QRect(254, 70, 536, 400));

    // A limit of -1 is the window's outer width less two gaps.
    m_vbar->FitNeighbourWidth(m_content, 794);
    // A limit of 794 puts the right edge two pixels inside it, at 792.
    EXPECT_EQ(m_content->geometry().right() + 1, 792);
    m_vbar->FitNeighbourWidth(m_content, -1);
    EXPECT_EQ(m_content->geometry().right() + 1, 800 - 4);

    m_vbar->SetVerticalExtent(68, 505);
    // The height is 505 - 68 = 437, and the width is now the thickness of 3.
    EXPECT_EQ(m_vbar->geometry(), QRect(250, 68, 3, 437));
}

TEST_F(SplitterBarTest, DragStopsThirtySixPixelsInsideEitherWindowEdge) {
    m_vbar->SetGap(1);
    m_vbar->SetThickness(3);
    m_vbar->SetNeighbours(m_tree, m_content);
    QSignalSpy finished(m_vbar, &CSplitterBar::DragFinished);

    QTest::mousePress(m_vbar, Qt::LeftButton, {}, QPoint(1, 50));
    // The pointer is 500 pixels left of the window, so the bar stops at 36.
    QTest::mouseMove(m_vbar, QPoint(-500, 50));
    // The tracking line is six pixels wide, centred on the clamped pointer, along the bar, drawn
    // inside the window.
    auto overlays = VisibleOverlays();
    ASSERT_EQ(overlays.size(), 1u);
    // 36 - 3 = 33 for the left edge; the overlay keeps the bar's 430-pixel height.
    EXPECT_EQ(overlays[0]->Shape().boundingRect().toRect(), QRect(36 - 3, 68, 6, 430));
    QTest::mouseRelease(m_vbar, Qt::LeftButton, {}, QPoint(-500, 50));

    EXPECT_TRUE(VisibleOverlays().empty());
    EXPECT_EQ(m_vbar->GetLeft(), 36);
    // The tree now ends at 36 - 1, so its width is 35 - 10 = 25.
    EXPECT_EQ(m_tree->geometry(), QRect(10, 70, 25, 400));
    EXPECT_EQ(m_content->geometry(), QRect(40, 70, 750, 400));
    ASSERT_EQ(finished.count(), 1);
    // The two arguments are the host window's width and height.
    EXPECT_EQ(finished[0][0].toInt(), 800);
    EXPECT_EQ(finished[0][1].toInt(), 600);

    Drag(m_vbar, QPoint(1, 50), QPoint(2000, 50));
    EXPECT_EQ(m_vbar->GetLeft(), 800 - 36);
    EXPECT_EQ(m_tree->width(), 764 - 1 - 10);
    // The pane on the right keeps its right edge and shrinks.
    EXPECT_EQ(m_content->geometry(), QRect(768, 70, 22, 400));
    EXPECT_EQ(m_vbar->GetTop(), 68);

    Drag(m_vbar, QPoint(1, 50), QPoint(-100, 50));
    // The new left edge is the old one plus the release x: 764 + (-100) = 664.
    EXPECT_EQ(m_vbar->GetLeft(), 664);
    EXPECT_EQ(finished.count(), 3);
}

TEST_F(SplitterBarTest, HorizontalBarMovesNeighboursAboveAndBelow) {
    m_hbar->SetGap(1);
    m_hbar->SetThickness(3);
    m_hbar->SetHorizontalExtent(0, 0);
    m_hbar->MoveToY(505);
    // The content's bottom edge becomes 505 - 1 = 504, so its height is 504 - 70 = 434.
    m_hbar->FitNeighbourAbove(m_content);
    // The banner's top is 505 + 3 + 1 = 509, and its height stays 70.
    m_hbar->PlaceNeighbourBelow(m_banner);
    EXPECT_EQ(m_hbar->geometry(), QRect(0, 505, 800, 3));
    EXPECT_EQ(m_content->geometry(), QRect(300, 70, 490, 434));
    EXPECT_EQ(m_banner->geometry(), QRect(10, 509, 780, 70));

    m_hbar->SetNeighbours(m_tree, m_banner);
    Drag(m_hbar, QPoint(100, 1), QPoint(100, -100));
    // Dragging 100 pixels up moves the bar from 505 to 405, with no window-edge limit in the way.
    EXPECT_EQ(m_hbar->GetTop(), 405);
    EXPECT_EQ(m_hbar->GetLeft(), 0);
    EXPECT_EQ(m_tree->geometry(), QRect(10, 70, 190, 334));
    EXPECT_EQ(m_banner->geometry(), QRect(10, 409, 780, 70));
}

TEST_F(SplitterBarTest, NeighbourThatIsDeletedIsForgotten) {
    m_vbar->SetNeighbours(m_tree, nullptr);
    delete m_tree;
    m_tree = nullptr;
    // Moving must still work after a neighbour is deleted.
    m_vbar->MoveToX(120);
    EXPECT_EQ(m_vbar->GetLeft(), 120);
}

}  // namespace
