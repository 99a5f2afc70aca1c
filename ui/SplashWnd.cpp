#include "ui/SplashWnd.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include "ui/ResourceImage.h"

namespace {

const char* const kSplashBitmap = ":/images/splash.png";

// How long ShowSplash waits at most for the window system to show the picture: a nested or
// software-rendering compositor on a busy machine takes seconds for a new window, and a splash
// that comes after the first download is never seen.
const int kShowTimeoutMs = 5000;

// Asks `window` for its next frame and notes when the window system is ready for it.
class FrameRequestWatch : public QObject {
public:
    explicit FrameRequestWatch(QWindow* window) {
        if (window == nullptr)
            return;
        window->installEventFilter(this);
        window->requestUpdate();
    }
    bool Requested() const { return m_bRequested; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest)
            m_bRequested = true;
        return false;
    }

private:
    bool m_bRequested = false;
};

bool s_bSplashEnabled = false;
CSplashWnd* s_pSplashWnd = nullptr;

}  // namespace

void CSplashWnd::EnableSplash(bool bEnable) {
    s_bSplashEnabled = bEnable;
}

void CSplashWnd::ShowSplash(QWidget* pParent) {
    // Out of the window manager's hands: nothing frames it or places it elsewhere (weston's
    // XWayland frames even a splash screen with a title bar).
    CSplashWnd* splash = Create(
        pParent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    if (splash == nullptr) {
        return;
    }
    QRect area;
    if (pParent != nullptr) {
        area = pParent->window()->frameGeometry();
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    splash->CenterIn(area);
    splash->show();
    splash->PaintNow();
}

void CSplashWnd::ShowSplashInside(QWidget* pWindow) {
    CSplashWnd* splash = Create(pWindow, Qt::Widget);
    if (splash == nullptr) {
        return;
    }
    splash->CenterIn(pWindow->rect());
    splash->raise();
    splash->show();
    pWindow->show();
    splash->PaintNow();
}

CSplashWnd* CSplashWnd::Create(QWidget* pParent, Qt::WindowFlags flags) {
    if (!s_bSplashEnabled || s_pSplashWnd != nullptr) {
        return nullptr;
    }
    const QScreen* screen =
        pParent != nullptr ? pParent->screen() : QGuiApplication::primaryScreen();
    const QPixmap bitmap =
        LoadResourcePixmap(kSplashBitmap, screen != nullptr ? screen->devicePixelRatio() : 1.0);
    if (bitmap.isNull()) {
        return nullptr;
    }
    s_pSplashWnd = new CSplashWnd(bitmap, pParent, flags);
    return s_pSplashWnd;
}

void CSplashWnd::HideSplash() {
    if (s_pSplashWnd != nullptr) {
        s_pSplashWnd->hide();
        delete s_pSplashWnd;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            window->repaint();
        }
    }
}

CSplashWnd::CSplashWnd(const QPixmap& bitmap, QWidget* pParent, Qt::WindowFlags flags)
    : QWidget(pParent, flags), m_bitmap(bitmap) {
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
    setFixedSize(m_bitmap.deviceIndependentSize().toSize());
}

CSplashWnd::~CSplashWnd() {
    if (s_pSplashWnd == this) {
        s_pSplashWnd = nullptr;
    }
}

void CSplashWnd::CenterIn(const QRect& area) {
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
}

void CSplashWnd::PaintNow() {
    // The caller is about to block the thread, so the picture has to reach the screen now:
    // wait until the window system shows the window, paint it synchronously, and wait until the
    // window system asks for the next frame, which it does once it has shown this one (a
    // Wayland compositor's frame callback; mutter shows a new window only after a further
    // exchange with the program).
    QElapsedTimer waited;
    waited.start();
    QWindow* shown = window()->windowHandle();
    const auto waitFor = [&](const auto& done) {
        while (shown != nullptr && !done() && waited.elapsed() < kShowTimeoutMs) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            QThread::msleep(5);
        }
    };
    waitFor([&] { return shown->isExposed(); });
    window()->repaint();
    FrameRequestWatch nextFrame(shown);
    waitFor([&] { return nextFrame.Requested(); });
}

void CSplashWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_bitmap);
}
