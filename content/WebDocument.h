#pragma once

#include <string>

// One downloaded text and the address it came from. Every document downloads through the
// process-wide internet session, which the first document opens.
class CWebDocument {
public:
    // Opens the shared internet session if it is not open yet; throws when that fails.
    CWebDocument();
    virtual ~CWebDocument() = default;
    CWebDocument(const CWebDocument&) = delete;
    CWebDocument& operator=(const CWebDocument&) = delete;

    // Interprets m_strText after each download. The plain document has nothing to interpret.
    virtual bool Parse() { return true; }

    // Stores url unless it names the stored address in another letter case, downloads the
    // stored address, replaces the text with the body and calls Parse. A DownloadError
    // propagates and leaves the text (and whatever Parse built from it) untouched.
    void Load(const std::string& url);
    // Downloads the stored address again.
    void Load();
    // Load without Parse: for a document whose text is interpreted in some other way.
    void Download(const std::string& url);

    std::string m_strText;  // the body of the last successful download
    std::string m_strURL;   // the address of the document
};
