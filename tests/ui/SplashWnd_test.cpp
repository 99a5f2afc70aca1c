#include "ui/SplashWnd.h"

#include <QScreen>

#include "UiTest.h"

namespace {

const QSize kSplashSize(348, 90);

class SplashWndTest : public UiTest {
protected:
    void TearDown() override {
        CSplashWnd::HideSplash();
        CSplashWnd::EnableSplash(false);
    }

    static std::vector<CSplashWnd*> Splashes() {
        std::vector<CSplashWnd*> found;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* splash = qobject_cast<CSplashWnd*>(window)) {
                found.push_back(splash);
            }
        }
        return found;
    }
};

TEST_F(SplashWndTest, NothingIsShownUntilEnabled) {
    CSplashWnd::EnableSplash(false);  // as at the program's start, whatever ran before
    CSplashWnd::ShowSplash(nullptr);
    EXPECT_TRUE(Splashes().empty());
    CSplashWnd::HideSplash();
}

TEST_F(SplashWndTest, ShowsTheBitmapCentredFramelessAndAlreadyPainted) {
    CSplashWnd::EnableSplash(true);
    CSplashWnd::ShowSplash(nullptr);
    // Nothing runs the event loop from here on: whatever is checked was done by ShowSplash.
    auto splashes = Splashes();
    ASSERT_EQ(splashes.size(), 1u);
    CSplashWnd* splash = splashes[0];
    EXPECT_TRUE(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(splash->frameGeometry().size(), kSplashSize);

    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    EXPECT_EQ(splash->frameGeometry().topLeft(), QPoint(area.left() + (area.width() - 348) / 2,
                                                        area.top() + (area.height() - 90) / 2));

    const QImage onScreen = screen->grabWindow(0, splash->x(), splash->y(), 348, 90).toImage();
    EXPECT_TRUE(OpaquePixelsMatch(onScreen, QImage(QStringLiteral(":/images/splash.png"))));

    // Only one splash at a time.
    CSplashWnd::ShowSplash(nullptr);
    EXPECT_EQ(Splashes().size(), 1u);

    CSplashWnd::HideSplash();
    EXPECT_TRUE(Splashes().empty());
}

TEST_F(SplashWndTest, CentresOverItsOwner) {
    ShowHost(QRect(100, 80, 600, 400));
    CSplashWnd::EnableSplash(true);
    CSplashWnd::ShowSplash(m_host.get());
    auto splashes = Splashes();
    ASSERT_EQ(splashes.size(), 1u);
    EXPECT_EQ(splashes[0]->frameGeometry(),
              QRect(QPoint(100 + (600 - 348) / 2, 80 + (400 - 90) / 2), kSplashSize));
}

// Where the window system places windows itself, the picture goes into the middle of the main
// window, which is shown for it and painted before the call returns.
TEST_F(SplashWndTest, ShowsThePictureInsideAWindowThatTheWindowSystemPlaces) {
    m_host->setGeometry(QRect(100, 80, 600, 400));
    CSplashWnd::EnableSplash(true);
    CSplashWnd::ShowSplashInside(m_host.get());
    EXPECT_TRUE(m_host->isVisible());
    EXPECT_TRUE(Splashes().empty());  // no window of its own
    auto* splash = m_host->findChild<CSplashWnd*>();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->geometry(), QRect(QPoint((600 - 348) / 2, (400 - 90) / 2), kSplashSize));
    const QPoint onScreen = splash->mapToGlobal(QPoint(0, 0));
    const QImage shown =
        m_host->screen()->grabWindow(0, onScreen.x(), onScreen.y(), 348, 90).toImage();
    EXPECT_TRUE(OpaquePixelsMatch(shown, QImage(QStringLiteral(":/images/splash.png"))));

    CSplashWnd::HideSplash();
    EXPECT_EQ(m_host->findChild<CSplashWnd*>(), nullptr);
}

}  // namespace
