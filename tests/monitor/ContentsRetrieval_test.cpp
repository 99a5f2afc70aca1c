/*
 * Checks how FetchContents reads the redirector page at the user's address, takes the address
 * after "ContentsPage=", downloads that page into m_docContents and records each change of
 * connection state. Each test serves documents through the fixture, calls FetchContents, then
 * reads back the redirect, the stored text, the connection list, the message boxes and the offline
 * reasons. A badly formatted page shows exactly one error box and goes offline. An address that is
 * refused or cannot be reached goes offline without a box but records a reason.
 */
#include <gtest/gtest.h>

#include "support/MonitorFixture.h"

namespace {

using ContentsRetrievalTest = MonitorTest;

// A contents page that FetchContents accepts whole; the format cases below reject pages with fewer
// elements or no prolog.
const std::string kTwoElements = ContentsPage("<Default>start.html</Default>\n");

TEST_F(ContentsRetrievalTest, HtmlRedirectorNamesTheContentsPage) {
    ServeContents(kTwoElements);
    EXPECT_TRUE(m_monitor->FetchContents());
    EXPECT_EQ(m_monitor->m_strRedirect, Url("/contents.xml"));
    EXPECT_EQ(m_monitor->m_docContents.m_strText, kTwoElements);
    // One successful fetch appends a single true to the connection list.
    EXPECT_EQ(m_monitor->m_connection, std::vector<bool>{true});
    EXPECT_TRUE(m_monitor->m_messages.empty());
}

// The white space around the address (a line break before the closing tags is common) is not
// part of it.
TEST_F(ContentsRetrievalTest, AddressIsTakenWithoutTheWhiteSpaceAroundIt) {
    ServeContents(kTwoElements);
    // Each pass overwrites m_strRedirect, so every form of white space is checked on its own.
    for (const std::string around : {" ", "\n", "\r\n", " \t\n  "}) {
        SCOPED_TRACE(::testing::PrintToString(around));
        // The "<br>" after the address matters: a marker with no tag after it is a format error.
        Serve("/data.html", "<p>ContentsPage=" + around + Url("/contents.xml") + around + "<br>");
        EXPECT_TRUE(m_monitor->FetchContents());
        EXPECT_EQ(m_monitor->m_strRedirect, Url("/contents.xml"));
    }
    EXPECT_TRUE(m_monitor->m_messages.empty());
    EXPECT_TRUE(m_monitor->m_offlineReasons.empty());
}

// The redirector is the user's address and may be a local file; the address it names comes
// from the server and may not read the user's disk. Refused, it fails like an address that
// cannot be opened, saying why.
TEST_F(ContentsRetrievalTest, TheContentsPageMustBeAWebAddress) {
    // The local file holds a valid contents page, so a refusal can only come from the address
    // itself.
    WriteFile(Home() / "contents.xml", kTwoElements);
    const std::string local = (Home() / "contents.xml").string();
    const std::string addresses[] = {"file://" + local,    "FILE:" + local, "file:contents.xml",
                                     "contents.xml",       local,           "ftp://127.0.0.1/",
                                     "javascript:alert(1)"};
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        Serve("/data.html", "<p>ContentsPage=" + address + "</p>");
        EXPECT_FALSE(m_monitor->FetchContents());
        // Refused before any download, so nothing is stored.
        EXPECT_EQ(m_monitor->m_docContents.m_strText, "");
        ASSERT_FALSE(m_monitor->m_offlineReasons.empty());
        EXPECT_NE(m_monitor->m_offlineReasons.back().find("not an http or https address"),
                  std::string::npos)
            << m_monitor->m_offlineReasons.back();
        // Each refused address appends one false.
        EXPECT_EQ(m_monitor->m_connection.back(), false);
    }
    // No box for any refusal: it is handled like an address that cannot be opened.
    EXPECT_TRUE(m_monitor->m_messages.empty());

    // The user's own address may be a file: this redirector on disk names the served contents
    // page, and the trailing "<" is the tag the marker needs.
    WriteFile(Home() / "data.html", "ContentsPage=" + Url("/contents.xml") + "<");
    ServeContents(kTwoElements);
    m_monitor->m_strContentsUrl = "file://" + (Home() / "data.html").string();
    EXPECT_TRUE(m_monitor->FetchContents());
}

struct FormatCase {
    const char* name;
    // Filled only by the first three cases, which fail at the redirector step.
    std::string redirector;  // empty: the fixture's good redirector
    std::string contents;
    const char* message;
};

class ContentsFormatTest : public MonitorTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(ContentsFormatTest, ShowsTheFormatMessageAndGoesOffline) {
    const FormatCase& c = GetParam();
    // Only the cases that bring their own redirector replace the fixture's good one.
    if (!c.redirector.empty())
        Serve("/data.html", c.redirector);
    ServeContents(c.contents);
    EXPECT_FALSE(m_monitor->FetchContents());
    // Exactly one box, captioned "Error" with no icon; the connection list gets one false.
    ASSERT_EQ(m_monitor->m_messages.size(), 1u);
    EXPECT_EQ(m_monitor->m_messages[0].text, c.message);
    EXPECT_EQ(m_monitor->m_messages[0].caption, "Error");
    EXPECT_EQ(m_monitor->m_messages[0].icon, MessageIcon::None);
    EXPECT_EQ(m_monitor->m_connection, std::vector<bool>{false});
}

const char kRedirectorMessage[] = "Contents Redirector Page is not correctly formatted.";
const char kContentsMessage[] = "Contents Page is not correctly formatted.";

// The marker is matched case-sensitively and must be followed by a tag; the last three cases pass
// the redirector and fail on the contents page.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentsFormatTest,
    ::testing::Values(
        FormatCase{"MarkerInLowerCase", "<p>contentspage=http://x/c.xml</p>", kTwoElements,
                   kRedirectorMessage},
        FormatCase{"NoTagAfterTheMarker", "ContentsPage=http://x/c.xml", kTwoElements,
                   kRedirectorMessage},
        FormatCase{"ErrorPageInsteadOfRedirector", "<html>Not Found</html>", kTwoElements,
                   kRedirectorMessage},
        FormatCase{"PrologOnly", "", "<?xml version=\"1.0\"?>\n", kContentsMessage},
        FormatCase{"SingleElement", "", "<?xml?><ContentsPage></ContentsPage>", kContentsMessage},
        FormatCase{"NoPrologAtAll", "", "<Page><Default>x</Default></Page>", kContentsMessage}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContentsRetrievalTest, UnreachableServerGoesOfflineWithoutMessageButSaysWhy) {
    // Nothing is expected to answer on port 1 of the loopback address.
    m_monitor->m_strContentsUrl = "http://127.0.0.1:1/data.html";
    EXPECT_FALSE(m_monitor->FetchContents());
    EXPECT_TRUE(m_monitor->m_messages.empty());
    EXPECT_EQ(m_monitor->m_connection, std::vector<bool>{false});
    ASSERT_EQ(m_monitor->m_offlineReasons.size(), 1u);
    // Only the presence of a reason is checked, not its wording.
    EXPECT_NE(m_monitor->m_offlineReasons[0], "");
}

// The second fetch fails at the contents page: the first page's text stays, and the connection
// list reads true, then false.
TEST_F(ContentsRetrievalTest, UnreachableContentsPageKeepsThePreviousOne) {
    ServeContents(kTwoElements);
    ASSERT_TRUE(m_monitor->FetchContents());
    Serve("/data.html", "ContentsPage=http://127.0.0.1:1/contents.xml<");
    EXPECT_FALSE(m_monitor->FetchContents());
    EXPECT_TRUE(m_monitor->m_messages.empty());
    EXPECT_EQ(m_monitor->m_offlineReasons.size(), 1u);
    EXPECT_EQ(m_monitor->m_docContents.m_strText, kTwoElements);
    EXPECT_EQ(m_monitor->m_connection, (std::vector<bool>{true, false}));
}

// A format rejection still stores and parses the text; a refused address, by contrast, leaves it
// empty.
TEST_F(ContentsRetrievalTest, RejectedPageStaysInTheContentModel) {
    ServeContents("<?xml?><Lonely>x</Lonely>");
    EXPECT_FALSE(m_monitor->FetchContents());
    EXPECT_EQ(m_monitor->m_docContents.m_strText, "<?xml?><Lonely>x</Lonely>");
    EXPECT_EQ(m_monitor->m_docContents.CountNodes(), 1);
}

}  // namespace
