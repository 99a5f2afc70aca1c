#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QWebEngineView>
#include <string>

// A browser pane of the main window. Navigate takes an address or a local file path, and
// DownloadComplete is raised at the end of every page load, successful or not.
//
// The panes show pages from the advisory server and "Message.html", which holds text the server
// sent, so they run with no more rights than a browser tab: local pages cannot read other local
// files or reach remote addresses from script, nothing may open windows or go full screen, and
// every permission request is refused. And they go nowhere but to http and https addresses and
// to the program's own pages (SetOwnPages): a server that names a local file, a "javascript:"
// address or any other scheme, through Navigate or from inside a page, gets an empty pane.
class CWebBrowser2 : public QWebEngineView {
    Q_OBJECT
public:
    explicit CWebBrowser2(QWidget* parent = nullptr);

    // An address with a scheme ("http:", "https:", "file:", ...) is taken as it is; anything
    // else is a file path, relative to the current directory. White space around the target
    // is dropped. An address the pane may not show loads an empty page instead. An empty
    // target does nothing.
    void Navigate(const std::string& target);

    // Shows a page of the program's own making (setHtml), as if it were at baseUrl.
    void ShowHtml(const QString& html, const QUrl& baseUrl);

    // The local files, by absolute path, that the pane may show besides web addresses.
    void SetOwnPages(const QStringList& absolutePaths);
    // Whether the pane may go to this address: http, https, an own page, or the empty page.
    bool MayShow(const QUrl& url) const;

    // The address a target stands for.
    static QUrl UrlFor(const std::string& target);
    // The address of the last Navigate, at once (url() follows only when the load commits);
    // the empty page when the target was refused.
    const QUrl& RequestedUrl() const { return m_requestedUrl; }

signals:
    void DownloadComplete();

private:
    class FilteringPage;

    QUrl m_requestedUrl;
    QSet<QString> m_ownPages;
    bool m_bOwnHtmlPending = false;  // ShowHtml's page has not been asked for yet
};
