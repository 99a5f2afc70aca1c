#include "ui/WebBrowser2.h"

#include <QDir>
#include <QFileInfo>
#include <QWebEnginePage>
#include <QWebEngineSettings>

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

}  // namespace

CWebBrowser2::CWebBrowser2(QWidget* parent) : QWebEngineView(parent) {
    RestrictSettings(page()->settings());
    QWebEnginePage* pane = page();
    connect(pane, &QWebEnginePage::featurePermissionRequested, pane,
            [pane](const QUrl& origin, QWebEnginePage::Feature feature) {
                pane->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            });
    connect(this, &QWebEngineView::loadFinished, this, [this](bool) { emit DownloadComplete(); });
}

QUrl CWebBrowser2::UrlFor(const std::string& target) {
    const QString text = QString::fromLocal8Bit(target.c_str());
    if (HasScheme(target))
        return QUrl(text);
    return QUrl::fromLocalFile(QFileInfo(QDir::current(), text).absoluteFilePath());
}

void CWebBrowser2::Navigate(const std::string& target) {
    if (target.empty())
        return;
    m_requestedUrl = UrlFor(target);
    load(m_requestedUrl);
}
