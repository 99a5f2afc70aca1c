#pragma once

#include <QPixmap>
#include <QWidget>

// The picture shown in the middle of the screen while the first download blocks the program at
// start-up: the splash bitmap in a frameless window of exactly its size, or in the middle of the
// main window where the window system places windows itself. At most one exists; it deletes
// itself when it is closed.
class CSplashWnd : public QWidget {
    Q_OBJECT
public:
    // Whether ShowSplash shows anything; off until enabled.
    static void EnableSplash(bool bEnable);

    // Creates, centres and paints the splash (over `pParent`'s window, or the screen when
    // null), unless splashes are off or one is already shown. The picture is on the screen
    // when this returns, so the caller may block the thread afterwards.
    static void ShowSplash(QWidget* pParent);

    // For platforms that do not let a program place its windows: shows `pWindow` (which the
    // window system places) with the picture in its middle, painted before this returns.
    static void ShowSplashInside(QWidget* pWindow);

    // Closes the splash, if any, and repaints the program's windows at once.
    static void HideSplash();

    ~CSplashWnd() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CSplashWnd(const QPixmap& bitmap, QWidget* pParent, Qt::WindowFlags flags);
    // The one splash, unless splashes are off, one exists already or the bitmap is missing.
    static CSplashWnd* Create(QWidget* pParent, Qt::WindowFlags flags);
    void CenterIn(const QRect& area);
    void PaintNow();

    QPixmap m_bitmap;
};
