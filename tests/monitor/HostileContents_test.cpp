// What the documents of a hostile server can do to a refresh: addresses that lead elsewhere
// than the web, templates that multiply, lists nested without end, downloads that trickle.
// Each ends in a clear error, or a smaller result, and the user's "Saved" folder stays.

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/CurlSession.h"
#include "platform/InternetSession.h"
#include "support/HostileServer.h"
#include "support/MonitorFixture.h"

namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

std::string ItemListFolder(const std::string& loadUrl) {
    return "<RootFolder><Name>News</Name><SubLevels>1</SubLevels><LoadURL>" + loadUrl +
           "</LoadURL><ItemName>Name</ItemName><ItemURL>URL</ItemURL><Default>news</Default>"
           "</RootFolder>\n";
}

const char kOneItem[] = "<?xml?><List><Item><Name>One</Name><URL>http://one</URL></Item></List>";
const Lines kSaved = {"Saved=0", "Saved|Mine=0"};

class HostileContentsTest : public MonitorTest {
protected:
    void SetUp() override {
        MonitorTest::SetUp();
        CItemTree& tree = m_monitor->m_tree;
        HTREEITEM saved = tree.InsertItem("Saved", 0, 0);
        tree.SetItemData(tree.InsertItem("Mine", 0, 0, saved), "<p>the user's own</p>");
    }

    // One refresh as the Update button runs it; the messages it showed.
    Lines Update(const std::string& page) {
        ServeContents(page);
        m_monitor->m_messages.clear();
        m_monitor->OnUpdate();
        return m_monitor->MessageTexts();
    }

    // The one message of the last refresh, which stopped it with the stop icon.
    std::string StopMessage() const {
        EXPECT_EQ(m_monitor->m_messages.size(), 1u);
        if (m_monitor->m_messages.empty())
            return {};
        EXPECT_EQ(m_monitor->m_messages[0].icon, MessageIcon::Error);
        return m_monitor->m_messages[0].text;
    }

    // The last top-level item and its children, as TreeLines gives them.
    Lines SavedLines() const {
        const CItemTree& tree = m_monitor->m_tree;
        HTREEITEM last = tree.GetRootItem();
        while (last && tree.GetNextSiblingItem(last))
            last = tree.GetNextSiblingItem(last);
        Lines lines;
        for (HTREEITEM item = last; item;
             item = item == last ? tree.GetChildItem(last) : tree.GetNextSiblingItem(item))
            lines.push_back(tree.GetItemPath(item) + "=" + std::to_string(tree.GetItemImage(item)));
        return lines;
    }

    HostileServer m_hostile;
};

// White space around an item list's or a template's address is not part of it.
TEST_F(HostileContentsTest, ListAndTemplateAddressesAreTrimmed) {
    const hostile::TemplateBomb small(2, 1, 3);
    Serve("/list.xml", kOneItem);
    Serve("/records.xml", small.list);
    Serve("/template.html", small.itemTemplate);
    EXPECT_EQ(
        Update(ContentsPage(ItemListFolder("\n  " + Url("/list.xml") + " \n") +
                            hostile::TemplateBomb::Folder("\t" + Url("/records.xml") + "\n",
                                                          " " + Url("/template.html") + "\r\n"))),
        Lines{});
    EXPECT_EQ(TreeLines(), (Lines{"News=1", "News|One=1", "Bombs=1", "Bombs|Bombs=1",
                                  "Bombs|Bombs|Bomb 0=1", "Saved=0", "Saved|Mine=0"}));
    EXPECT_EQ(m_monitor->m_tree.GetItemDataText(Item("Bombs|Bombs|Bomb 0")), "bbbbbb");
}

// Addresses that a downloaded page names may not read the user's disk, nor lead anywhere but
// to the web: each fails as a download that cannot be opened, saying why.
TEST_F(HostileContentsTest, ListAndTemplateAddressesMustBeWebAddresses) {
    WriteFile(Home() / "list.xml", kOneItem);
    WriteFile(Home() / "template.html", "%X%");
    const hostile::TemplateBomb small(1, 1, 3);
    Serve("/records.xml", small.list);
    Serve("/template.html", small.itemTemplate);
    m_hostile.AddRedirect("/to-file", "file://" + (Home() / "list.xml").string());
    const std::string localList = "file://" + (Home() / "list.xml").string();
    const std::string localTemplate = "file://" + (Home() / "template.html").string();
    const struct {
        std::string folder;
        std::string reason;
    } cases[] = {
        {ItemListFolder(localList), "not an http or https address"},
        {ItemListFolder("list.xml"), "not an http or https address"},
        {ItemListFolder("/dev/zero"), "not an http or https address"},
        {ItemListFolder(m_hostile.Url("/to-file")), "file"},
        {hostile::TemplateBomb::Folder(Url("/records.xml"), localTemplate),
         "not an http or https address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        Update(ContentsPage(c.folder));
        EXPECT_NE(StopMessage().find(c.reason), std::string::npos) << StopMessage();
        EXPECT_EQ(SavedLines(), kSaved);
        EXPECT_EQ(m_monitor->m_tree.GetCount(), 3);  // the folder, kept empty, and "Saved"
    }
}

// The program's own bounds on what templates build: each page, all pages together, and the
// work. Beyond them the refresh stops like a failed download, and the "Saved" folder stays.
TEST_F(HostileContentsTest, TemplateBombsStopTheRefreshWithAClearError) {
    const struct {
        const char* what;
        hostile::TemplateBomb bomb;
        ExpansionLimits limits;
        const char* reason;  // empty: the refresh completes
    } cases[] = {
        // 300 KB of %X% and five 1 KB records: 100 MB a page, 500 MB of tree file until now.
        {"one page too large", {100000, 5, 1024}, {}, "an item page would be larger than 1048576"},
        {"all pages too large", {10, 20, 100}, {1000, 10000, 1000000}, "all item pages together"},
        {"within the bounds", {10, 9, 100}, {1000, 10000, 1000000}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_server.Add("/bomb.xml", {c.bomb.list});
        m_server.Add("/bomb.html", {c.bomb.itemTemplate});
        m_monitor->m_expansionLimits = c.limits;
        const Lines messages = Update(
            ContentsPage(hostile::TemplateBomb::Folder(Url("/bomb.xml"), Url("/bomb.html"))));
        if (*c.reason == '\0') {
            EXPECT_EQ(messages, Lines{});
            EXPECT_EQ(m_monitor->m_tree.GetCount(), 2 + 9 + 2);
        } else {
            const std::string message = StopMessage();
            EXPECT_NE(message.find("The item pages of \"Bombs\" are too large: "),
                      std::string::npos)
                << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
            EXPECT_EQ(m_monitor->m_tree.GetCount(), 2 + 2);  // the folder and its group
        }
        EXPECT_EQ(SavedLines(), kSaved);
    }
}

// An item list nested a hundred thousand levels deep is built without exhausting the stack.
TEST_F(HostileContentsTest, ADeeplyNestedListIsBuilt) {
    m_hostile.Add("/deep.xml", hostile::DeeplyNestedList(100000));
    EXPECT_EQ(Update(ContentsPage(ItemListFolder(m_hostile.Url("/deep.xml")))), Lines{});
    EXPECT_EQ(m_monitor->m_tree.GetCount(), 1 + 100000 + 2);
    EXPECT_EQ(SavedLines(), kSaved);
}

// A slow server is given up at the pace the session keeps, and the refresh says why.
TEST_F(HostileContentsTest, ATricklingServerIsGivenUp) {
    DownloadLimits limits;
    limits.rateWindow = 500ms;
    CurlSession session(limits);
    InternetSession::SetShared(&session);
    m_hostile.AddAttack("/trickle", HostileServer::Attack::Trickle);

    Update(ContentsPage(ItemListFolder(m_hostile.Url("/trickle"))));
    EXPECT_NE(StopMessage().find("less than 1024 bytes a second"), std::string::npos);
    EXPECT_EQ(SavedLines(), kSaved);

    m_monitor->m_strContentsUrl = m_hostile.Url("/trickle");
    m_monitor->m_offlineReasons.clear();
    EXPECT_FALSE(m_monitor->FetchContents());
    ASSERT_EQ(m_monitor->m_offlineReasons.size(), 1u);
    EXPECT_NE(m_monitor->m_offlineReasons[0].find("less than 1024 bytes a second"),
              std::string::npos);
    InternetSession::SetShared(nullptr);
}

}  // namespace
