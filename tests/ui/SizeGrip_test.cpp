/*
 * Tests the size grip of an 800x600 host window: where it docks and which cursor it shows, that a
 * drag resizes the host while its position stays, and how minimum sizes limit shrinking. Drags are
 * simulated on the grip in its own coordinates; while one is in progress an outline overlay shows
 * the tracked size, and release removes it.
 */
#include "ui/SizeGrip.h"

#include "UiTest.h"
#include "ui/TrackingOverlay.h"

namespace {

class SizeGripTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        m_grip = new CSizeGrip(m_host.get());
        ShowHost(QRect(100, 80, 800, 600));
        m_grip->DockToCorner();
    }

    // Drags the grip from its middle so that the pointer ends at `client` (window coordinates).
    void DragTo(QPoint client) {
        // (8, 8) is the middle of the 16x16 grip. Example: the grip sits at 784,584, so the grab
        // point starts at 792,592; dragging to 892,692 adds 100 each way and gives 900x700.
        const QPoint grab(8, 8);
        const QPoint to = client - m_grip->pos();
        QTest::mousePress(m_grip, Qt::LeftButton, {}, grab);
        QTest::mouseMove(m_grip, to);
        QTest::mouseRelease(m_grip, Qt::LeftButton, {}, to);
    }

    CSizeGrip* m_grip = nullptr;
};

TEST_F(SizeGripTest, DocksToTheClientCorner) {
    EXPECT_EQ(m_grip->geometry(), QRect(784, 584, 16, 16));
    EXPECT_EQ(m_grip->cursor().shape(), Qt::SizeFDiagCursor);
}

TEST_F(SizeGripTest, WindowFollowsTheGripAndKeepsItsPlace) {
    DragTo(QPoint(892, 692));
    WaitFor([&] { return m_host->size() == QSize(900, 700); });
    EXPECT_EQ(m_host->size(), QSize(900, 700));
    EXPECT_EQ(m_host->pos(), QPoint(100, 80));
    EXPECT_EQ(m_grip->geometry(), QRect(884, 684, 16, 16));
    EXPECT_FALSE(m_grip->IsTracking());
}

TEST_F(SizeGripTest, MinimumPointLimitsShrinking) {
    m_grip->SetMinPoint(620, 435);
    QTest::mousePress(m_grip, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_TRUE(m_grip->IsTracking());
    QTest::mouseMove(m_grip, QPoint(-2000, -2000));
    // The outline runs inside the window from the client's top-left to the tracked size, both
    // clamped; it is a frame, not a filled rectangle.
    auto overlays = VisibleOverlays();
    ASSERT_EQ(overlays.size(), 1u);
    const QPainterPath& outline = overlays[0]->Shape();
    EXPECT_EQ(outline.boundingRect().toRect(), QRect(0, 0, 620 - 8 + 16 - 6, 435 - 8 + 16 - 3));
    EXPECT_FALSE(outline.contains(outline.boundingRect().center()));
    EXPECT_TRUE(outline.contains(QPointF(300, 1)));
    QTest::mouseRelease(m_grip, Qt::LeftButton, {}, QPoint(-2000, -2000));

    EXPECT_TRUE(VisibleOverlays().empty());
    // Released at the clamp, the host ends at the minimum point plus the grab offset of 8,
    // 628x443, with the grip at 628 - 16, 443 - 16.
    WaitFor([&] { return m_host->size() == QSize(628, 443); });
    EXPECT_EQ(m_host->size(), QSize(628, 443));
    EXPECT_EQ(m_grip->geometry(), QRect(612, 427, 16, 16));
}

TEST_F(SizeGripTest, WindowNeverShrinksBelowTheMinimumTrackSize) {
    DragTo(QPoint(-1000, -1000));
    // With no minimum point set, the host still stops at 106x103.
    WaitFor([&] { return m_host->size() == QSize(106, 103); });
    EXPECT_EQ(m_host->size(), QSize(106, 103));
}

}  // namespace
