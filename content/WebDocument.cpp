/*
 * Loading downloads the stored address through the shared session into m_strText, then reparses
 * it.
 */
#include "content/WebDocument.h"

#include "platform/InternetSession.h"
#include "platform/Text.h"

CWebDocument::CWebDocument() {
    InternetSession::Shared();
}

void CWebDocument::Load(const std::string& url) {
    Download(url);
    Parse();
}

void CWebDocument::Load() {
    Load(m_strURL);
}

void CWebDocument::Download(const std::string& url) {
    // A case-only difference keeps the stored spelling.
    if (!text::EqualsNoCase(url, m_strURL))
        m_strURL = url;
    m_strText = InternetSession::Shared().Get(m_strURL);
}
