#include "content/WebDocument.h"

#include "platform/InternetSession.h"
#include "platform/Text.h"

CWebDocument::CWebDocument() {
    InternetSession::Shared();
}

void CWebDocument::Load(const std::string& url) {
    if (!text::EqualsNoCase(url, m_strURL))
        m_strURL = url;
    Load();
}

void CWebDocument::Load() {
    m_strText = InternetSession::Shared().Get(m_strURL);
    Parse();
}
