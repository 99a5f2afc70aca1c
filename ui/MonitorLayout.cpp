// CMonitorDlg: the layout of its controls for a client size, and its maximize and restore.
#include <QLabel>
#include <QScreen>
#include <algorithm>

#include "ui/BrowserSlot.h"
#include "ui/ImageButton.h"
#include "ui/MonitorDlg.h"
#include "ui/RefreshProgress.h"
#include "ui/SizeGrip.h"
#include "ui/SplitterBar.h"
#include "ui/WindowSystem.h"

namespace {

constexpr int kIndicatorMargin = 8;
// The progress of a refresh stands under the logo's name, over its subtitle, as wide as the
// subtitle unless the buttons come closer.
constexpr int kProgressLeft = 72;
constexpr int kProgressTop = 45;
constexpr int kProgressWidth = 280;

void MoveToX(QWidget* widget, int x) {
    widget->move(x, widget->y());
}

}  // namespace

void CMonitorDlg::Layout(int cx, int cy) {
    // A bar moved in a wider window (maximised) would leave no room for the content pane.
    m_barVertical->KeepInsideWindow();
    if (!isMinimized()) {
        m_rcWindow = GetWindowRectangle();
        m_nSplitterX = m_barVertical->GetLeft();
    }
    UpdateRegion();
    if (cx == -1) {
        cx = width();
        cy = height();
    }

    // The header: Settings/Update and Help/Exit centred between the logo and the window
    // buttons, which keep to the right edge.
    const int wMin = m_btnMinimize->width();
    const int w = m_btnSettings->width();
    const int x1 = (cx - 2 * wMin - LogoWidth()) / 2 - (2 * w + 16) / 2 + LogoWidth() + 4;
    MoveToX(m_btnSettings, x1);
    MoveToX(m_btnUpdate, x1);
    MoveToX(m_btnHelp, x1 + w);
    MoveToX(m_btnExit, x1 + w);
    MoveToX(m_btnMinimize, cx - 4 * wMin);
    MoveToX(m_btnMaximize, cx - 3 * m_btnMaximize->width() + 2);
    m_btnRestore->move(m_btnMaximize->pos());
    MoveToX(m_btnClose, cx - 2 * m_btnClose->width() + 4);
    for (QLabel* indicator : {m_lblOnline, m_lblOffline})
        MoveToX(indicator, cx - kIndicatorMargin - indicator->width());
    m_progress->setGeometry(kProgressLeft, kProgressTop,
                            std::min(kProgressWidth, x1 - 8 - kProgressLeft),
                            CRefreshProgress::kHeight);

    // The banner band along the bottom, the tree and the content pane above it.
    m_barHorizontal->SetThickness(3);
    m_barHorizontal->SetHorizontalExtent(0, 0);
    m_barHorizontal->MoveToY(cy - kBannerBand);
    m_barHorizontal->FitNeighbourAbove(m_pContent);
    m_barHorizontal->FitNeighbourAbove(m_pTreeView);
    m_barHorizontal->PlaceNeighbourBelow(m_pBanner);

    m_barVertical->SetGap(1);
    m_barVertical->SetThickness(3);
    m_barVertical->FitNeighbourWidth(m_pContent, cx - 6);
    m_barVertical->SetVerticalExtent(kHeaderHeight, m_barHorizontal->GetTop());

    // Equal margins on both sides of the banner pane.
    m_pBanner->resize(cx - 2 * m_pBanner->x(), m_pBanner->height());

    if (!m_grip->IsTracking()) {
        m_grip->DockToCorner();
        m_pContent->update();
        m_pBanner->update();
    }
}

void CMonitorDlg::resizeEvent(QResizeEvent* event) {
    CFramelessDialog::resizeEvent(event);
    Layout(width(), height());
}

// The window system maximises the window wherever something does (a compositor, an X11 window
// manager): only it knows the screen and its panels. The program keeps its own state and the
// rectangle to restore all the same, so that hiding or ending while maximised stores that one.
void CMonitorDlg::OnMaximize() {
    m_rcRestore = GetWindowRectangle();
    m_bMaximized = true;
    if (windowsystem::CanMaximize())
        showMaximized();
    else if (const QScreen* area = screen())
        setGeometry(area->availableGeometry());
    ShowMaximizedControls(true);
}

void CMonitorDlg::OnRestore() {
    m_bMaximized = false;  // first: the state change that follows is the program's own
    const QRect restore(m_rcRestore.left, m_rcRestore.top, m_rcRestore.right - m_rcRestore.left,
                        m_rcRestore.bottom - m_rcRestore.top);
    // The window system that maximised the window puts it back where and as large as it was.
    // A size of the program's own must wait for that: a Wayland compositor ends the connection
    // of a client whose window takes another size while it is still maximised.
    if (isMaximized())
        showNormal();
    else if (windowsystem::CanPlaceWindows())
        setGeometry(restore);
    else
        resize(restore.size());
    ShowMaximizedControls(false);
}

void CMonitorDlg::ShowMaximizedControls(bool bMaximized) {
    m_grip->DockToCorner();
    m_grip->setVisible(!bMaximized);
    m_btnMaximize->setVisible(!bMaximized);
    m_btnRestore->setVisible(bMaximized);
    repaint();
}

void CMonitorDlg::OnWindowStateChange() {
    // The window system left the maximised state on its own (a shortcut of the compositor), or
    // never took it (sway keeps a floating window as it is, and answers with the state it had,
    // so that the event's old state is not maximised either): the buttons follow it.
    if (m_bMaximized && !isMaximized() && windowsystem::CanMaximize()) {
        m_bMaximized = false;
        ShowMaximizedControls(false);
    }
}
