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

// How long ShowSplash waits for the window system to put the window on the screen.
const int kExposeTimeoutMs = 1000;

bool s_bSplashEnabled = false;
CSplashWnd* s_pSplashWnd = nullptr;

}  // namespace

void CSplashWnd::EnableSplash(bool bEnable) {
    s_bSplashEnabled = bEnable;
}

void CSplashWnd::ShowSplash(QWidget* pParent) {
    if (!s_bSplashEnabled || s_pSplashWnd != nullptr) {
        return;
    }
    const QPixmap bitmap = LoadBitmap(pParent);
    if (bitmap.isNull()) {
        return;
    }
    s_pSplashWnd = new CSplashWnd(bitmap, pParent, Qt::SplashScreen | Qt::FramelessWindowHint);
    s_pSplashWnd->CenterWindow(pParent);
    s_pSplashWnd->show();
    s_pSplashWnd->PaintNow();
}

void CSplashWnd::ShowSplashInside(QWidget* pWindow) {
    if (!s_bSplashEnabled || s_pSplashWnd != nullptr) {
        return;
    }
    const QPixmap bitmap = LoadBitmap(pWindow);
    if (bitmap.isNull()) {
        return;
    }
    s_pSplashWnd = new CSplashWnd(bitmap, pWindow, Qt::Widget);
    const QRect area = pWindow->rect();
    s_pSplashWnd->move(area.left() + (area.width() - s_pSplashWnd->width()) / 2,
                       area.top() + (area.height() - s_pSplashWnd->height()) / 2);
    s_pSplashWnd->raise();
    s_pSplashWnd->show();
    pWindow->show();
    s_pSplashWnd->PaintNow();
}

QPixmap CSplashWnd::LoadBitmap(const QWidget* pParent) {
    const QScreen* screen =
        pParent != nullptr ? pParent->screen() : QGuiApplication::primaryScreen();
    return LoadResourcePixmap(kSplashBitmap, screen != nullptr ? screen->devicePixelRatio() : 1.0);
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

void CSplashWnd::CenterWindow(const QWidget* pParent) {
    QRect area;
    if (pParent != nullptr) {
        area = pParent->window()->frameGeometry();
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
}

void CSplashWnd::PaintNow() {
    // The caller is about to block the thread, so the picture has to reach the screen now:
    // wait until the window system shows the window, then paint it synchronously.
    QElapsedTimer waited;
    waited.start();
    const QWindow* shown = window()->windowHandle();
    while (shown != nullptr && !shown->isExposed() && waited.elapsed() < kExposeTimeoutMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(5);
    }
    window()->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CSplashWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_bitmap);
}
