/*
 * Resizes the grip's top-level window from its bottom-right corner. A left press first offers the
 * drag to the window system. If the window system declines, the press records the grab point and
 * sets m_bTracking. Each move then redraws a rounded outline on an overlay created when first
 * needed, and the release erases it, resizes the window and places the grip. Pointers are taken in
 * window coordinates and raised to m_ptMin, and sizes never fall below MinTrackSize.
 */
#include "ui/SizeGrip.h"

#include <QMouseEvent>

#include "ui/AccessibleControls.h"
#include "ui/QtGeometry.h"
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

QPoint CSizeGrip::ClientPointer(const QMouseEvent* event) const {
    const QPoint client = mapTo(window(), event->position().toPoint());
    return ToQt(geo::ClampToMinPoint(ToGeo(client), m_ptMin));
}

geo::Size CSizeGrip::MinTrackSize() const {
    // Each dimension takes the larger value: a window minimum of 80 x 150 gives 100 x 150.
    return ToGeo(kMinTrackSize.expandedTo(window()->minimumSize()));
}

geo::Size CSizeGrip::TrackSize(const QPoint& clientPointer) const {
    return geo::GripTrackSize(ToGeo(clientPointer), m_ptGrab, ToGeo(size()), MinTrackSize());
}

void CSizeGrip::mousePressEvent(QMouseEvent* event) {
    // A grip that is itself the top-level window has no window to resize.
    if (event->button() != Qt::LeftButton || window() == this) {
        QWidget::mousePressEvent(event);
        return;
    }
    // When the window system takes over the resize, no tracking starts here.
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
    // The outline runs from the window's top-left to its tracked corner.
    const geo::Size track = TrackSize(ClientPointer(event));
    const QRect outline(0, 0, track.cx, track.cy);
    if (!m_pOutline) {
        // Created on the first move only; the QPointer becomes null if the window deletes the
        // overlay.
        m_pOutline = new CTrackingOverlay(window());
    }
    m_pOutline->ShowRoundedFrame(outline, kOutlineCorner, kOutlineThickness, kOutlineColor);
}

void CSizeGrip::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_bTracking || event->button() != Qt::LeftButton) {
        return;
    }
    QWidget* frame = window();
    const QPoint pointer = ClientPointer(event);
    m_bTracking = false;
    if (m_pOutline) {
        m_pOutline->Erase();
    }
    const QPoint position =
        ToQt(geo::GripPosition(ToGeo(pointer), m_ptGrab, ToGeo(size()), MinTrackSize()));
    const QSize outer = ToQt(geo::GripOuterSize(TrackSize(pointer)));
    move(position);
    frame->resize(outer);  // in place: only its size changes
    frame->update();
    // Moving again after the resize leaves the grip at the computed place, whatever the window's
    // resize handling did with it.
    move(position);
}

// Nothing of its own: the window's painting of its corner shows through.
void CSizeGrip::paintEvent(QPaintEvent*) {}
