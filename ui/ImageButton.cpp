#include "ui/ImageButton.h"

#include <QMessageBox>
#include <QPainter>

#include "platform/ApplicationName.h"
#include "ui/ResourceImage.h"

CImageButton::CImageButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setFocusPolicy(Qt::StrongFocus);
}

bool CImageButton::LoadBitmaps(const QString& upPath, const QString& downPath) {
    const bool upLoaded = LoadBitmap(upPath, m_bmpUp, " Error loading Up bitmap");
    const bool downLoaded = LoadBitmap(downPath, m_bmpDown, " Error loading Down bitmap");
    if (upLoaded) {
        m_size = m_bmpUp.deviceIndependentSize().toSize();
        resize(m_size);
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
    return m_size.isValid() ? m_size : QSize(0, 0);
}

void CImageButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, isDown() ? m_bmpDown : m_bmpUp);
}
