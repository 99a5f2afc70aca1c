#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <string>

class CWebBrowser2;
class QUrl;

// The place of a browser pane in the main window, filled in the pane's background colour until
// the pane exists. The first browser pane costs the process most of the browser engine's
// memory and a good part of the start-up, so the window paints first and makes its panes right
// after (CreateSoon). What is asked of the pane before it exists waits here, and the last page
// asked for is shown the moment the pane is there.
class CBrowserSlot : public QWidget {
    Q_OBJECT
public:
    explicit CBrowserSlot(QWidget* parent);

    // As CWebBrowser2's own: done at once when the pane exists, on its creation otherwise.
    void Navigate(const std::string& target);
    void ShowHtml(const QString& html, const QUrl& baseUrl);
    void SetOwnPages(const QStringList& absolutePaths);

    // Makes the pane once events run again: after the window's first paint when the window is
    // on the screen, at once when it is not (hidden in the tray, or not shown yet).
    void CreateSoon();

    // The pane; null until PaneReady.
    CWebBrowser2* Pane() const { return m_pPane; }

signals:
    void PaneReady();
    // The pane's end of every page load.
    void DownloadComplete();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Create();
    // Runs `show` on the pane now, or keeps it for the pane's creation.
    void Show(std::function<void(CWebBrowser2&)> show);

    CWebBrowser2* m_pPane = nullptr;
    QWidget* m_pSurfaceClaim = nullptr;  // until the pane is there
    QStringList m_ownPages;
    std::function<void(CWebBrowser2&)> m_pendingPage;  // the last page asked for, not yet shown
    bool m_bCreationAsked = false;
    bool m_bPainted = false;
};
