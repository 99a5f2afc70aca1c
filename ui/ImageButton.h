#pragma once

#include <QAbstractButton>
#include <QPixmap>

class QPainter;

// A push button drawn from two bitmaps: the up bitmap normally, the down bitmap while it is
// pressed, with a focus ring over it while it has the keyboard focus. Its text is never drawn;
// it names the button for keyboard users and accessibility tools. The button takes the up
// bitmap's size.
class CImageButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CImageButton(const QString& text, QWidget* parent = nullptr);

    // Loads both bitmaps from the resources (":/images/..."). A bitmap that cannot be loaded is
    // reported in a message box and left empty; without the up bitmap the size stays as it was.
    // False when either failed.
    bool LoadBitmaps(const QString& upPath, const QString& downPath);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool LoadBitmap(const QString& path, QPixmap& bitmap, const char* error);
    void DrawFocusRing(QPainter& painter) const;

    QPixmap m_bmpUp;
    QPixmap m_bmpDown;
    QSize m_size;
};
