#pragma once

#include <QCursor>
#include <QDialog>
#include <QPixmap>
#include <QPoint>

// A dialog without the window system's caption and border: its own white surface inside a dark
// blue rounded frame, painted with rounded corners on a transparent window, with the logo in a
// header band and an accent mark in the bottom-right corner. The user moves it by dragging its
// surface: the window system's interactive move where there is one, otherwise its own, keeping
// the press point under the pointer. A right click on the header band asks for the header menu.
class CFramelessDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 68;
    static constexpr int kCornerDiameter = 25;
    static constexpr QPoint kLogoPosition{10, 6};

    explicit CFramelessDialog(QWidget* parent = nullptr);

    bool IsDraggingSurface() const { return m_bDragging; }

protected:
    // Cuts the window to a rounded rectangle of its current size, where a mask shapes windows.
    void UpdateRegion();
    // The logo's width in pixels.
    int LogoWidth() const;

    // Whether a press on the surface may start moving the window.
    virtual bool CanMoveBySurface() const { return true; }
    // A right click on the header band, at this screen position.
    virtual void OnHeaderContextMenu(const QPoint& /*globalPos*/) {}

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void EndDrag();

    QPixmap m_bmpLogo;
    QCursor m_dragCursor;
    QPoint m_ptDragOffset;  // the press point relative to the window's top-left corner
    bool m_bDragging = false;
};
