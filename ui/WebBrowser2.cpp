#include "ui/WebBrowser2.h"

#include <QDir>
#include <QFileInfo>
#include <QWebEnginePage>
#include <QWebEngineSettings>

#include "platform/ServerAddress.h"

namespace {

// Server pages are shown with what a browser tab may do, nothing more.
void RestrictSettings(QWebEngineSettings* settings) {
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    settings->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    settings->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
    settings->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
}

// A scheme is letters, digits, "+", "-" or "." after a first letter, then ":"; a one-letter
// scheme would be a drive letter, which is no address here either way.
bool HasScheme(const std::string& target) {
    const size_t colon = target.find(':');
    if (colon == std::string::npos || colon < 2)
        return false;
    for (size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(target[i]);
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!letter && (i == 0 || !other))
            return false;
    }
    return true;
}

const QUrl kEmptyPage(QStringLiteral("about:blank"));

}  // namespace

// Asks the pane about every navigation the engine starts, from a link, a script, a form, a
// redirect or a frame, and refuses what the pane may not show.
class CWebBrowser2::FilteringPage : public QWebEnginePage {
public:
    explicit FilteringPage(CWebBrowser2* pane) : QWebEnginePage(pane), m_pane(pane) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        // The engine loads what ShowHtml gives it as a "data:" address.
        if (m_pane->m_bOwnHtmlPending && isMainFrame && url.scheme() == QLatin1String("data")) {
            m_pane->m_bOwnHtmlPending = false;
            return true;
        }
        return m_pane->MayShow(url);
    }

private:
    CWebBrowser2* m_pane;
};

CWebBrowser2::CWebBrowser2(QWidget* parent) : QWebEngineView(parent) {
    setPage(new FilteringPage(this));
    RestrictSettings(page()->settings());
    QWebEnginePage* pane = page();
    connect(pane, &QWebEnginePage::featurePermissionRequested, pane,
            [pane](const QUrl& origin, QWebEnginePage::Feature feature) {
                pane->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            });
    connect(this, &QWebEngineView::loadFinished, this, [this](bool) { emit DownloadComplete(); });
}

QUrl CWebBrowser2::UrlFor(const std::string& target) {
    const std::string trimmed(serveraddress::Trim(target));
    const QString text = QString::fromLocal8Bit(trimmed.c_str());
    if (HasScheme(trimmed))
        return QUrl(text);
    return QUrl::fromLocalFile(QFileInfo(QDir::current(), text).absoluteFilePath());
}

void CWebBrowser2::ShowHtml(const QString& html, const QUrl& baseUrl) {
    m_bOwnHtmlPending = true;
    setHtml(html, baseUrl);
}

void CWebBrowser2::SetOwnPages(const QStringList& absolutePaths) {
    m_ownPages.clear();
    for (const QString& path : absolutePaths)
        m_ownPages.insert(QDir::cleanPath(path));
}

bool CWebBrowser2::MayShow(const QUrl& url) const {
    if (url.isLocalFile())
        return m_ownPages.contains(QDir::cleanPath(url.toLocalFile()));
    return url == kEmptyPage ||
           serveraddress::IsWebAddress(url.toString(QUrl::FullyEncoded).toStdString());
}

void CWebBrowser2::Navigate(const std::string& target) {
    if (target.empty())
        return;
    m_requestedUrl = UrlFor(target);
    // A refused address is not even handed to the engine: a "javascript:" address would run
    // in the page shown without any navigation to refuse.
    if (!MayShow(m_requestedUrl))
        m_requestedUrl = kEmptyPage;
    load(m_requestedUrl);
}
