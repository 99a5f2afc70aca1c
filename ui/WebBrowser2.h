#pragma once

#include <QWebEngineView>
#include <string>

// A browser pane of the main window. Navigate takes an address or a local file path, and
// DownloadComplete is raised at the end of every page load, successful or not.
//
// The panes show pages from the advisory server and "Message.html", which holds text the server
// sent, so they run with no more rights than a browser tab: local pages cannot read other local
// files or reach remote addresses from script, nothing may open windows or go full screen, and
// every permission request is refused.
class CWebBrowser2 : public QWebEngineView {
    Q_OBJECT
public:
    explicit CWebBrowser2(QWidget* parent = nullptr);

    // An address with a scheme ("http:", "https:", "file:", ...) is opened as it is; anything
    // else is a file path, relative to the current directory. An empty target does nothing.
    void Navigate(const std::string& target);

    // The address a target stands for.
    static QUrl UrlFor(const std::string& target);
    // The address of the last Navigate, at once (url() follows only when the load commits).
    const QUrl& RequestedUrl() const { return m_requestedUrl; }

signals:
    void DownloadComplete();

private:
    QUrl m_requestedUrl;
};
