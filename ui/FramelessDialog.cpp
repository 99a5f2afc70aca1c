#include "ui/FramelessDialog.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/ResourceImage.h"
#include "ui/WindowSystem.h"

namespace {

const QColor kFrameColour(0, 0, 128);
const QColor kAccentColour(0, 0, 192);
constexpr int kFramePen = 3;
constexpr int kAccentPen = 6;

}  // namespace

CFramelessDialog::CFramelessDialog(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint),
      m_bmpLogo(LoadResourcePixmap(QStringLiteral(":/images/logo.png"), devicePixelRatioF())),
      m_dragCursor(
          LoadResourcePixmap(QStringLiteral(":/images/cursor_drag.png"), devicePixelRatioF()), 16,
          16) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // The rounded shape is painted on a transparent window, so that the corners stay clean
    // where the window system composites (Wayland, and X11 under a compositor).
    setAttribute(Qt::WA_TranslucentBackground);
}

int CFramelessDialog::LogoWidth() const {
    return m_bmpLogo.deviceIndependentSize().toSize().width();
}

void CFramelessDialog::UpdateRegion() {
    // Without a compositor X11 shows a transparent pixel as black: the mask cuts the corners
    // off there. Elsewhere a mask would only limit input, and the painting does the rest.
    if (!windowsystem::MaskShapesWindows())
        return;
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, width(), height()), kCornerDiameter / 2.0,
                        kCornerDiameter / 2.0);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void CFramelessDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The frame lies inside the region, so all of its width shows.
    const QRectF frame = QRectF(rect()).adjusted(kFramePen / 2.0, kFramePen / 2.0, -kFramePen / 2.0,
                                                 -kFramePen / 2.0);
    painter.setPen(QPen(kFrameColour, kFramePen));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(frame, kCornerDiameter / 2.0, kCornerDiameter / 2.0);

    // The accent mark: the outer half of a small disc in the bottom-right corner, where the
    // sizing grip sits, kept inside the frame's rounded corner.
    const int right = width() - kCornerDiameter / 2 + 2;
    const int bottom = height() - kCornerDiameter / 2 + 2;
    painter.setPen(QPen(kAccentColour, kAccentPen));
    painter.drawPie(QRect(right - 13, bottom - 13, 13, 13), 230 * 16, 170 * 16);

    painter.drawPixmap(kLogoPosition, m_bmpLogo);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.drawLine(0, kHeaderHeight, width(), kHeaderHeight);
}

void CFramelessDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && event->position().y() < kHeaderHeight) {
        OnHeaderContextMenu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton || !CanMoveBySurface())
        return;
    // The window system moves the window where it can, and it has to where programs may not
    // place their windows; without a window manager the window moves itself.
    if (windowsystem::StartSystemMove(this))
        return;
    m_ptDragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    grabMouse(m_dragCursor);
    m_bDragging = true;
}

void CFramelessDialog::mouseMoveEvent(QMouseEvent* event) {
    if (m_bDragging && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - m_ptDragOffset);
}

void CFramelessDialog::mouseReleaseEvent(QMouseEvent* event) {
    if (m_bDragging && event->button() == Qt::LeftButton)
        EndDrag();
}

void CFramelessDialog::EndDrag() {
    releaseMouse();
    m_bDragging = false;
}
