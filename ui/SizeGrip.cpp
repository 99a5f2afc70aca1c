#include "ui/SizeGrip.h"

#include <QMouseEvent>

#include "ui/AccessibleControls.h"
#include "ui/QtGeometry.h"
#include "ui/ScreenPosition.h"
#include "ui/TrackingOverlay.h"
#include "ui/WindowSystem.h"

namespace {

const QSize kMinTrackSize(100, 100);
const int kOutlineCorner = 25;
const int kOutlineThickness = 3;
const QColor kOutlineColor(0, 0, 128);

}  // namespace

CSizeGrip::CSizeGrip(QWidget* parent, const QSize& size) : QWidget(parent) {
    InstallAccessibleControls();
    setAccessibleName(QStringLiteral("Resize window"));
    resize(size);
    setCursor(Qt::SizeFDiagCursor);
}

CSizeGrip::~CSizeGrip() = default;

void CSizeGrip::SetMinPoint(int x, int y) {
    m_ptMin = geo::Point{x, y};
}

void CSizeGrip::DockToCorner() {
    if (parentWidget() != nullptr) {
        move(ToQt(geo::GripDockedPosition(ToGeo(parentWidget()->size()), ToGeo(size()))));
    }
}

QPoint CSizeGrip::ClampPointer(const QPoint& globalPos) const {
    const QWidget* frame = window();
    const geo::Point client =
        geo::ClampToMinPoint(ToGeo(WidgetPosition(frame, globalPos)), m_ptMin);
    return ScreenPosition(frame, ToQt(client));
}

geo::Size CSizeGrip::MinTrackSize() const {
    return ToGeo(kMinTrackSize.expandedTo(window()->minimumSize()));
}

geo::Size CSizeGrip::TrackSize(const QPoint& screenPointer) const {
    return geo::GripTrackSize(ToGeo(screenPointer), m_ptGrab,
                              ToGeo(window()->frameGeometry().topLeft()), ToGeo(size()),
                              MinTrackSize());
}

void CSizeGrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || window() == this) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (windowsystem::StartSystemResize(this, Qt::BottomEdge | Qt::RightEdge))
        return;
    // Qt keeps the mouse with this widget until the button is released.
    m_ptGrab = ToGeo(event->position().toPoint());
    m_bTracking = true;
}

void CSizeGrip::mouseMoveEvent(QMouseEvent* event) {
    if (!m_bTracking || !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    // The outline runs from the client's top-left to the window's tracked outer corner.
    const geo::Size track = TrackSize(ClampPointer(event->globalPosition().toPoint()));
    const QPoint inset =
        ScreenPosition(window(), QPoint(0, 0)) - window()->frameGeometry().topLeft();
    const QRect outline(0, 0, track.cx - inset.x(), track.cy - inset.y());
    if (!m_pOutline) {
        m_pOutline = new CTrackingOverlay(window());
    }
    m_pOutline->ShowRoundedFrame(outline, kOutlineCorner, kOutlineThickness, kOutlineColor);
}

void CSizeGrip::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_bTracking || event->button() != Qt::LeftButton) {
        return;
    }
    QWidget* frame = window();
    const QPoint pointer = ClampPointer(event->globalPosition().toPoint());
    m_bTracking = false;
    if (m_pOutline) {
        m_pOutline->Erase();
    }
    const QPoint position = ToQt(geo::GripPosition(ToGeo(WidgetPosition(frame, pointer)), m_ptGrab,
                                                   ToGeo(size()), MinTrackSize()));
    const QSize outer = ToQt(geo::GripOuterSize(TrackSize(pointer)));
    const QRect before = frame->frameGeometry();
    move(position);
    // The window is sized by its client area; keep whatever frame the window manager adds.
    frame->move(before.topLeft());
    frame->resize(outer - (before.size() - frame->size()));
    frame->update();
    move(position);
}

// Nothing of its own: the window's painting of its corner shows through.
void CSizeGrip::paintEvent(QPaintEvent*) {}
