#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>
#include <ostream>

#include <gtest/gtest.h>

class CTrackingOverlay;

// A frameless top-level window at a known place on the screen, standing in for the main window
// that hosts the owner-drawn controls.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override;

    // Shows the host at `geometry` (screen coordinates) and waits until it is on the screen.
    void ShowHost(const QRect& geometry);

    // The tracking overlays (splitter lines, grip outlines) shown in the host now.
    std::vector<CTrackingOverlay*> VisibleOverlays() const;

    // Processes events until `done` holds or a second has passed; returns `done()`.
    static bool WaitFor(const std::function<bool()>& done);

    std::unique_ptr<QWidget> m_host;
};

// Readable failure messages for Qt's geometry types.
inline void PrintTo(const QPoint& p, std::ostream* os) {
    *os << "(" << p.x() << ", " << p.y() << ")";
}
inline void PrintTo(const QSize& s, std::ostream* os) {
    *os << s.width() << " x " << s.height();
}
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << "(" << r.x() << ", " << r.y() << ") " << r.width() << " x " << r.height();
}

// Pixels where `bitmap` is fully opaque must be the same in `shown`.
::testing::AssertionResult OpaquePixelsMatch(const QImage& shown, const QImage& bitmap);

// The two images have the same size and their premultiplied channels differ by at most
// `tolerance` anywhere: the same picture, whatever rounding the conversions on the way did.
::testing::AssertionResult PixelsAlike(const QImage& shown, const QImage& expected,
                                       int tolerance = 3);
