#include "ui/BrowserSlot.h"

#include <QOpenGLWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>

#include "ui/WebBrowser2.h"
#include "ui/WindowSystem.h"

CBrowserSlot::CBrowserSlot(QWidget* parent) : QWidget(parent) {
    // A pane's background before its page paints (QWebEnginePage's default).
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A pane draws its page through the graphics stack, which the window's surface must be made
    // for: a window made without it is made anew (unmapped and mapped again, its focus lost)
    // when the first pane joins it. A hidden OpenGL widget, which costs little while hidden,
    // has the window made for it from the start, where windows can draw with OpenGL at all.
    if (windowsystem::WindowsDrawWithOpenGL()) {
        m_pSurfaceClaim = new QOpenGLWidget(this);
        m_pSurfaceClaim->hide();
    }
}

void CBrowserSlot::Navigate(const std::string& target) {
    if (target.empty())
        return;
    Show([target](CWebBrowser2& pane) { pane.Navigate(target); });
}

void CBrowserSlot::ShowHtml(const QString& html, const QUrl& baseUrl) {
    Show([html, baseUrl](CWebBrowser2& pane) { pane.ShowHtml(html, baseUrl); });
}

void CBrowserSlot::SetOwnPages(const QStringList& absolutePaths) {
    m_ownPages = absolutePaths;
    if (m_pPane)
        m_pPane->SetOwnPages(absolutePaths);
}

void CBrowserSlot::Show(std::function<void(CWebBrowser2&)> show) {
    if (m_pPane)
        show(*m_pPane);
    else
        m_pendingPage = std::move(show);  // a later page replaces an earlier one
}

void CBrowserSlot::CreateSoon() {
    m_bCreationAsked = true;
    QTimer::singleShot(0, this, [this] {
        const QWidget* top = window();
        // A window on the screen makes the pane on its first paint (paintEvent).
        if (m_bPainted || !top->isVisible() || top->isMinimized())
            Create();
    });
}

void CBrowserSlot::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (!m_bPainted) {
        m_bPainted = true;
        // After the paint has reached the screen.
        if (m_bCreationAsked)
            QTimer::singleShot(0, this, &CBrowserSlot::Create);
    }
}

void CBrowserSlot::Create() {
    if (m_pPane)
        return;
    m_pPane = new CWebBrowser2(this);
    m_pPane->SetOwnPages(m_ownPages);
    connect(m_pPane, &CWebBrowser2::DownloadComplete, this, &CBrowserSlot::DownloadComplete);
    layout()->addWidget(m_pPane);
    delete std::exchange(m_pSurfaceClaim, nullptr);
    // Tab into the slot reaches the page.
    setFocusProxy(m_pPane);
    if (m_pendingPage)
        std::exchange(m_pendingPage, nullptr)(*m_pPane);
    emit PaneReady();
}
