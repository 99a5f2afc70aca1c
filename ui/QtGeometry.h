#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include "ui/ControlGeometry.h"

// Conversions between Qt's geometry types and the toolkit-free ones of ControlGeometry.h.
// QRect's right() is inclusive; geo::Rect's right is one past the last pixel.
inline geo::Point ToGeo(const QPoint& p) {
    return geo::Point{p.x(), p.y()};
}
inline geo::Size ToGeo(const QSize& s) {
    return geo::Size{s.width(), s.height()};
}
inline geo::Rect ToGeo(const QRect& r) {
    return geo::Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

inline QPoint ToQt(geo::Point p) {
    return QPoint(p.x, p.y);
}
inline QSize ToQt(geo::Size s) {
    return QSize(s.cx, s.cy);
}
inline QRect ToQt(const geo::Rect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}
