// Retrieval of the contents page: the redirector page names it after its "ContentsPage="
// marker, up to the next "<". The redirector's own address is the user's and may name a local
// file; the address it names comes from the server and must be a web address.

#include <string>

#include "content/WebDocument.h"
#include "monitor/MonitorCore.h"
#include "platform/InternetSession.h"
#include "platform/ServerAddress.h"

namespace {

constexpr char kContentsMarker[] = "ContentsPage=";

// Cuts the contents-page address out of the redirector text in place. False when the marker
// or the "<" after it is missing.
bool CutContentsAddress(std::string& redirect) {
    const size_t marker = redirect.find(kContentsMarker);
    if (marker == std::string::npos)
        return false;
    redirect.erase(0, marker + sizeof(kContentsMarker) - 1);
    const size_t end = redirect.find('<');
    if (end == std::string::npos)
        return false;
    redirect.erase(end);
    return true;
}

}  // namespace

bool CMonitorCore::FetchContents() {
    const auto fail = [this](const char* message) {
        ShowMessageBox(message, "Error", MessageIcon::None);
        ShowConnection(false);
        return false;
    };
    // A page that cannot be downloaded shows no box, only the indicator and why.
    const auto offline = [this](const DownloadError& error) {
        ShowOfflineReason(error.what());
        ShowConnection(false);
        return false;
    };
    try {
        CWebDocument redirector;
        RunStepAside([&] { redirector.Load(m_strContentsUrl); });
        m_strRedirect = redirector.m_strText;
    } catch (const DownloadError& error) {
        return offline(error);
    }
    if (!CutContentsAddress(m_strRedirect))
        return fail("Contents Redirector Page is not correctly formatted.");
    try {
        m_strRedirect = serveraddress::Take(m_strRedirect);
        RunStepAside([this] { m_docContents.Load(m_strRedirect); });
    } catch (const DownloadError& error) {
        return offline(error);
    }
    if (m_docContents.CountNodes() < 2)
        return fail("Contents Page is not correctly formatted.");
    ShowConnection(true);
    return true;
}
