/*
 * Draws a button from an up and a down pixmap loaded from resources, and sizes the widget to the
 * up pixmap so that layouts follow sizeHint. Each failed load is reported in a message box titled
 * with the application name. Painting picks the pixmap from the pressed state, fades a disabled
 * button and adds a two-pen focus ring.
 */
#include "ui/ImageButton.h"

#include <QMessageBox>
#include <QPainter>

#include "platform/ApplicationName.h"
#include "ui/ResourceImage.h"

namespace {

const QColor kFocusOuter(255, 170, 0);
const QColor kFocusInner(Qt::white);
constexpr qreal kFocusRadius = 4;

}  // namespace

CImageButton::CImageButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    // Tab and click both give focus, so the focus ring can show.
    setFocusPolicy(Qt::StrongFocus);
}

bool CImageButton::LoadBitmaps(const QString& upPath, const QString& downPath) {
    // Both loads run before either result is checked, so each failure gets its own message.
    const bool upLoaded = LoadBitmap(upPath, m_bmpUp, " Error loading Up bitmap");
    const bool downLoaded = LoadBitmap(downPath, m_bmpDown, " Error loading Down bitmap");
    if (upLoaded) {
        // The size is in logical pixels: a 64 x 32 pixmap at ratio 2 gives 32 x 16.
        m_size = m_bmpUp.deviceIndependentSize().toSize();
        resize(m_size);
        // Tells the layout that sizeHint has changed.
        updateGeometry();
    }
    update();
    return upLoaded && downLoaded;
}

bool CImageButton::LoadBitmap(const QString& path, QPixmap& bitmap, const char* error) {
    bitmap = LoadResourcePixmap(path, devicePixelRatioF());
    if (!bitmap.isNull()) {
        return true;
    }
    QMessageBox box(QMessageBox::NoIcon, QString::fromLocal8Bit(ApplicationName().c_str()),
                    QString::fromLatin1(error), QMessageBox::Ok, this);
    box.exec();
    return false;
}

QSize CImageButton::sizeHint() const {
    // Until an up bitmap loads, m_size is invalid and the hint is 0 x 0.
    return m_size.isValid() ? m_size : QSize(0, 0);
}

void CImageButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A button that waits shows faded.
    if (!isEnabled())
        painter.setOpacity(0.45);
    painter.drawPixmap(0, 0, isDown() ? m_bmpDown : m_bmpUp);
    if (hasFocus())
        DrawFocusRing(painter);
}

// An amber outline with a dashed white one inside it, just within the button's edge: it shows
// on the dark bitmaps and on the white window alike.
void CImageButton::DrawFocusRing(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // Inset by half of the 2-pixel pen, so the whole stroke stays inside the widget.
    const QRectF outer = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(kFocusOuter, 2));
    painter.drawRoundedRect(outer, kFocusRadius, kFocusRadius);
    painter.setPen(QPen(kFocusInner, 1.5, Qt::DashLine));
    // The dashed ring sits 2 pixels further in, with a radius 1 smaller so that it follows the
    // outer curve.
    painter.drawRoundedRect(outer.adjusted(2, 2, -2, -2), kFocusRadius - 1, kFocusRadius - 1);
}
