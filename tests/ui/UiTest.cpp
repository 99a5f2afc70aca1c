/*
 * Shared fixture code and image assertions for the UI tests. SetUp makes a frameless, white host
 * window that ShowHost places and waits for on the screen. VisibleOverlays reports tracking
 * overlays inside the host and fails the test if any appears as a top-level window.
 * OpaquePixelsMatch and PixelsAlike compare grabbed screen pixels with an expected image.
 */
#include "UiTest.h"

#include <cstdlib>

#include <QImage>

#include "ui/TrackingOverlay.h"

void UiTest::SetUp() {
    // With no frame, frameGeometry matches the requested geometry, which the wait in ShowHost
    // relies on.
    m_host = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
    QPalette pal = m_host->palette();
    pal.setColor(QPalette::Window, Qt::white);
    m_host->setPalette(pal);
}

void UiTest::ShowHost(const QRect& geometry) {
    m_host->setGeometry(geometry);
    m_host->show();
    // An ASSERT in this helper returns only from ShowHost, so callers proceed even after a
    // timeout.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_host.get()));
    // Exposure can come before the window system has moved the window to the requested place.
    ASSERT_TRUE(WaitFor([&] { return m_host->frameGeometry().topLeft() == geometry.topLeft(); }));
}

std::vector<CTrackingOverlay*> UiTest::VisibleOverlays() const {
    std::vector<CTrackingOverlay*> overlays;
    // findChildren searches recursively, so overlays nested in child widgets are counted too.
    for (CTrackingOverlay* overlay : m_host->findChildren<CTrackingOverlay*>()) {
        if (overlay->isVisible()) {
            overlays.push_back(overlay);
        }
    }
    // Nothing of the kind may float outside the window.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // This is a non-fatal failure, so the visible overlays are still returned.
        EXPECT_EQ(dynamic_cast<CTrackingOverlay*>(window), nullptr);
    }
    return overlays;
}

bool UiTest::WaitFor(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, 1000);
}

::testing::AssertionResult OpaquePixelsMatch(const QImage& shown, const QImage& bitmap) {
    // Both images are converted to one format so that pixel() values can be compared directly.
    const QImage a = shown.convertToFormat(QImage::Format_ARGB32);
    const QImage b = bitmap.convertToFormat(QImage::Format_ARGB32);
    if (a.size() != b.size()) {
        return ::testing::AssertionFailure() << "sizes differ";
    }
    int opaque = 0;
    for (int y = 0; y < b.height(); ++y) {
        for (int x = 0; x < b.width(); ++x) {
            // Partly transparent bitmap pixels are skipped, since on screen they blend with the
            // background.
            if (qAlpha(b.pixel(x, y)) != 255) {
                continue;
            }
            ++opaque;
            if (a.pixel(x, y) != b.pixel(x, y)) {
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") differs";
            }
        }
    }
    // Without this, a fully transparent bitmap would match any image.
    if (opaque == 0) {
        return ::testing::AssertionFailure() << "the bitmap has no opaque pixel";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PixelsAlike(const QImage& shown, const QImage& expected, int tolerance) {
    // Premultiplied, every fully transparent pixel reads as zero in all channels, whatever its
    // colour.
    const QImage a = shown.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = expected.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (a.size() != b.size()) {
        return ::testing::AssertionFailure() << "sizes differ";
    }
    for (int y = 0; y < b.height(); ++y) {
        for (int x = 0; x < b.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int channels[][2] = {{qAlpha(p), qAlpha(q)},
                                       {qRed(p), qRed(q)},
                                       {qGreen(p), qGreen(q)},
                                       {qBlue(p), qBlue(q)}};
            for (const auto& c : channels) {
                // With the default tolerance of 3, 200 against 203 passes and 200 against 204
                // fails at the first such pixel.
                if (std::abs(c[0] - c[1]) > tolerance) {
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << ") differs";
                }
            }
        }
    }
    return ::testing::AssertionSuccess();
}
