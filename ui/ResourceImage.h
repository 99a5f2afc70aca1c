#pragma once

#include <QPixmap>
#include <QString>

// Loads a bitmap from the program's resources (":/images/..."). On a screen with a device
// pixel ratio above 1 the "@2x" variant is taken when there is one, so the image keeps its
// logical size and stays sharp. A null pixmap when neither can be read.
QPixmap LoadResourcePixmap(const QString& path, qreal devicePixelRatio);
