#include <gtest/gtest.h>

#include "support/MonitorFixture.h"

namespace {

using ContentsRetrievalTest = MonitorTest;

const std::string kTwoElements = ContentsPage("<Default>start.html</Default>\n");

TEST_F(ContentsRetrievalTest, HtmlRedirectorNamesTheContentsPage) {
    ServeContents(kTwoElements);
    EXPECT_TRUE(m_monitor->FetchContents());
    EXPECT_EQ(m_monitor->m_strRedirect, Url("/contents.xml"));
    EXPECT_EQ(m_monitor->m_docContents.m_strText, kTwoElements);
    EXPECT_EQ(m_monitor->m_connection, std::vector<bool>{true});
    EXPECT_TRUE(m_monitor->m_messages.empty());
}

TEST_F(ContentsRetrievalTest, AddressRunsUpToTheNextTagIncludingLineBreaks) {
    Serve("/data.html", "ContentsPage=" + Url("/contents.xml") + "\n<br>");
    ServeContents(kTwoElements);
    // The line break belongs to the address, which then cannot be opened: no message.
    EXPECT_FALSE(m_monitor->FetchContents());
    EXPECT_EQ(m_monitor->m_strRedirect, Url("/contents.xml") + "\n");
    EXPECT_TRUE(m_monitor->m_messages.empty());
    EXPECT_EQ(m_monitor->m_connection, std::vector<bool>{false});
}

struct FormatCase {
    const char* name;
    std::string redirector;  // empty: the fixture's good redirector
    std::string contents;
    const char* message;
};

class ContentsFormatTest : public MonitorTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(ContentsFormatTest, ShowsTheFormatMessageAndGoesOffline) {
    const FormatCase& c = GetParam();
    if (!c.redirector.empty())
        Serve("/data.html", c.redirector);
    ServeContents(c.contents);
    EXPECT_FALSE(m_monitor->FetchContents());
    ASSERT_EQ(m_monitor->m_messages.size(), 1u);
    EXPECT_EQ(m_monitor->m_messages[0].text, c.message);
    EXPECT_EQ(m_monitor->m_messages[0].caption, "Error");
    EXPECT_EQ(m_monitor->m_messages[0].icon, MessageIcon::None);
    EXPECT_EQ(m_monitor->m_connection, std::vector<bool>{false});
}

const char kRedirectorMessage[] = "Contents Redirector Page is not correctly formatted.";
const char kContentsMessage[] = "Contents Page is not correctly formatted.";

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

TEST_F(ContentsRetrievalTest, UnreachableServerGoesOfflineWithoutMessage) {
    m_monitor->m_strContentsUrl = "http://127.0.0.1:1/data.html";
    EXPECT_FALSE(m_monitor->FetchContents());
    EXPECT_TRUE(m_monitor->m_messages.empty());
    EXPECT_EQ(m_monitor->m_connection, std::vector<bool>{false});
}

TEST_F(ContentsRetrievalTest, UnreachableContentsPageKeepsThePreviousOne) {
    ServeContents(kTwoElements);
    ASSERT_TRUE(m_monitor->FetchContents());
    Serve("/data.html", "ContentsPage=http://127.0.0.1:1/contents.xml<");
    EXPECT_FALSE(m_monitor->FetchContents());
    EXPECT_TRUE(m_monitor->m_messages.empty());
    EXPECT_EQ(m_monitor->m_docContents.m_strText, kTwoElements);
    EXPECT_EQ(m_monitor->m_connection, (std::vector<bool>{true, false}));
}

TEST_F(ContentsRetrievalTest, RejectedPageStaysInTheContentModel) {
    ServeContents("<?xml?><Lonely>x</Lonely>");
    EXPECT_FALSE(m_monitor->FetchContents());
    EXPECT_EQ(m_monitor->m_docContents.m_strText, "<?xml?><Lonely>x</Lonely>");
    EXPECT_EQ(m_monitor->m_docContents.CountNodes(), 1);
}

}  // namespace
