#include "ui/ResourceImage.h"

QPixmap LoadResourcePixmap(const QString& path, qreal devicePixelRatio) {
    if (devicePixelRatio > 1.0) {
        const int dot = path.lastIndexOf(QLatin1Char('.'));
        QString doubled = path;
        doubled.insert(dot < 0 ? path.size() : dot, QStringLiteral("@2x"));
        QPixmap sharp(doubled);
        if (!sharp.isNull()) {
            // A ratio of 2 makes the doubled bitmap's logical size half its pixel size.
            sharp.setDevicePixelRatio(2.0);
            return sharp;
        }
    }
    return QPixmap(path);
}
