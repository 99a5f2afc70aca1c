/*
 * Tests CWebDocument::Load against the fake session of FakeSessionTest, whose m_bodies gives the
 * body answered for each address and whose m_requests records every address asked for.
 * CountingDocument counts how often Load calls Parse, so the tests can show when parsing happens.
 */
#include "content/WebDocument.h"

#include <gtest/gtest.h>

#include "support/FakeInternetSession.h"

namespace {

// Counts the calls of Parse that Load makes.
class CountingDocument : public CWebDocument {
public:
    bool Parse() override {
        ++m_parses;
        return false;  // Load ignores the result
    }
    int m_parses = 0;
};

using WebDocumentTest = FakeSessionTest;

TEST_F(WebDocumentTest, LoadStoresAddressAndBody) {
    // The 13-byte body has a NUL inside it, so the check shows that the whole body is stored, not
    // just the part before the NUL.
    m_session.m_bodies["http://host/page"] = std::string("body\0with NUL", 13);
    CWebDocument doc;
    EXPECT_TRUE(doc.Parse());
    doc.Load("http://host/page");
    EXPECT_EQ(doc.m_strURL, "http://host/page");
    EXPECT_EQ(doc.m_strText, std::string("body\0with NUL", 13));
}

TEST_F(WebDocumentTest, LoadWithoutAddressReloadsTheStoredOne) {
    m_session.m_bodies["http://host/page"] = "first";
    CountingDocument doc;
    doc.Load("http://host/page");
    m_session.m_bodies["http://host/page"] = "second";
    // Load with no address downloads the stored address again and parses the new body.
    doc.Load();
    EXPECT_EQ(doc.m_strText, "second");
    EXPECT_EQ(doc.m_parses, 2);
    EXPECT_EQ(m_session.m_requests,
              (std::vector<std::string>{"http://host/page", "http://host/page"}));
}

TEST_F(WebDocumentTest, AddressDifferingOnlyInLetterCaseKeepsTheStoredOne) {
    m_session.m_bodies["http://host/Page"] = "stored";
    m_session.m_bodies["HTTP://HOST/PAGE"] = "other";
    CWebDocument doc;
    doc.Load("http://host/Page");
    // The second address equals the first when letter case is ignored, so the stored spelling is
    // kept and is the one requested.
    doc.Load("HTTP://HOST/PAGE");
    EXPECT_EQ(doc.m_strURL, "http://host/Page");
    EXPECT_EQ(doc.m_strText, "stored");
    EXPECT_EQ(m_session.m_requests.back(), "http://host/Page");
}

TEST_F(WebDocumentTest, FailedDownloadPropagatesAndKeepsTheText) {
    m_session.m_bodies["http://host/page"] = "kept";
    CountingDocument doc;
    doc.Load("http://host/page");
    // A failed download throws DownloadError before any text is replaced or Parse is called.
    EXPECT_THROW(doc.Load("http://nowhere.invalid/"), DownloadError);
    EXPECT_EQ(doc.m_strText, "kept");
    EXPECT_EQ(doc.m_parses, 1);
    // The new address was stored before the download, so a reload tries it again.
    EXPECT_EQ(doc.m_strURL, "http://nowhere.invalid/");
    EXPECT_THROW(doc.Load(), DownloadError);
    EXPECT_EQ(m_session.m_requests.back(), "http://nowhere.invalid/");
}

}  // namespace
