/*
 * Downloads the demo feed from a FeedServer on a free port and checks that each address it names
 * is answered by a file of the feed folder. It also checks that the contents page has the elements
 * and folder kinds the program reads, and that every advisory record fills each placeholder of the
 * advisory template. FeedServer::FileFor is tested directly for which paths it refuses.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "content/TagDocument.h"
#include "demo/FeedServer.h"

namespace {

// Gives an empty string when the child is missing, because GetChildText empties its output when
// the lookup fails.
std::string ChildText(const CTagNode& node, const std::string& name) {
    std::string text;
    node.GetChildText(name, text);
    return text;
}

// The demo feed as the program downloads it, served on a free port.
class DemoFeedTest : public ::testing::Test {
protected:
    // The file that answers an address of this server; empty when none does.
    std::filesystem::path FileForAddress(const std::string& url) const {
        // Addresses of other hosts give an empty path. A query part is cut off; without one, find
        // gives npos and substr takes the rest of the address.
        const std::string base = m_server.Url("");
        if (url.compare(0, base.size(), base) != 0)
            return {};
        const std::string path = url.substr(base.size(), url.find('?') - base.size());
        return FeedServer::FileFor(DemoFeedFolder(), path);
    }

    void ExpectServed(const std::string& url) const {
        EXPECT_FALSE(FileForAddress(url).empty()) << url << " names no feed file";
    }

    const CTagNode& Load(CTagDocument& document, const std::string& path) const {
        document.Load(m_server.Url(path));
        // No placeholder may be left in the served text, so the server must have put its own
        // address in every one.
        EXPECT_EQ(document.m_strText.find(FeedServer::kBasePlaceholder), std::string::npos);
        EXPECT_FALSE(document.GetRoot()->m_children.empty()) << path << " has no element";
        static const CTagNode empty;
        // Returning a static empty node when the document has no element lets the test go on after
        // the failed expectation instead of dereferencing nothing.
        return document.GetRoot()->m_children.empty() ? empty
                                                      : *document.GetRoot()->m_children.front();
    }

    FeedServer m_server{DemoFeedFolder()};
};

}  // namespace

TEST(FeedServerFileTest, OnlyRegularFilesInsideTheFolderAreServed) {
    const auto folder = DemoFeedFolder();
    EXPECT_EQ(FeedServer::FileFor(folder, "/monitor/data.html"), folder / "monitor/data.html");
    // Directories, missing files, paths that climb out of the folder and an empty path all give an
    // empty result.
    for (const char* path : {"/", "/monitor", "/monitor/missing.html", "/../FeedServer.h",
                             "/monitor/../../CMakeLists.txt", ""})
        EXPECT_TRUE(FeedServer::FileFor(folder, path).empty()) << path;
}

TEST_F(DemoFeedTest, RedirectorPointsAtTheContentsPageOfThisServer) {
    CWebDocument redirector;
    redirector.Load(m_server.RedirectorUrl());
    const std::string expected = "ContentsPage=" + m_server.Url("/monitor/contents.xml") + "<";
    EXPECT_NE(redirector.m_strText.find(expected), std::string::npos) << redirector.m_strText;

    CWebDocument missing;
    missing.Load(m_server.Url("/monitor/nothing-here.html"));
    EXPECT_NE(missing.m_strText.find("Not found"), std::string::npos);
}

TEST_F(DemoFeedTest, ContentsPageHasEveryElementAndOneFolderOfEachSubLevel) {
    CTagDocument contents;
    const CTagNode& page = Load(contents, "/monitor/contents.xml");
    EXPECT_GE(contents.CountNodes(), 2);

    for (const char* address : {"Default", "Banner", "SavedDefault", "VersionURL"})
        ExpectServed(ChildText(page, address));
    EXPECT_EQ(ChildText(page, "Version"), "1.1");
    EXPECT_FALSE(ChildText(page, "VersionText").empty());

    std::vector<std::string> subLevels;
    for (const auto& folder : page.m_children) {
        if (folder->m_strName != "RootFolder")
            continue;
        const std::string level = ChildText(*folder, "SubLevels");
        subLevels.push_back(level);
        EXPECT_FALSE(ChildText(*folder, "Name").empty());
        // A folder with no sub-levels needs only a URL; folders with sub-levels need a load
        // address and a default page.
        if (level == "0") {
            ExpectServed(ChildText(*folder, "URL"));
            continue;
        }
        ExpectServed(ChildText(*folder, "LoadURL"));
        ExpectServed(ChildText(*folder, "Default"));
        // One sub-level needs item name and address keys; deeper folders need filtering, a
        // template and grouping keys.
        if (level == "1") {
            EXPECT_FALSE(ChildText(*folder, "ItemName").empty());
            EXPECT_FALSE(ChildText(*folder, "ItemURL").empty());
        } else {
            EXPECT_EQ(ChildText(*folder, "FilterItem"), "Yes");
            ExpectServed(ChildText(*folder, "TemplateURL"));
            for (const char* key : {"ItemRoot", "ItemName", "GroupBy"})
                EXPECT_FALSE(ChildText(*folder, key).empty()) << key;
        }
    }
    // The contents page must hold its three folders in this order of sub-levels.
    EXPECT_EQ(subLevels, (std::vector<std::string>{"2", "1", "0"}));
}

TEST_F(DemoFeedTest, AdvisoryRecordsFillEveryPlaceholderOfTheTemplate) {
    CTagDocument list;
    const CTagNode& records = Load(list, "/monitor/lists/advisories.xml");
    CWebDocument advisoryTemplate;
    advisoryTemplate.Load(m_server.Url("/monitor/templates/advisory.html"));

    std::set<std::string> platforms;
    int advisories = 0;
    for (const auto& record : records.m_children) {
        if (record->m_strName == "Advisory")
            ++advisories;
        platforms.insert(ChildText(*record, "Platform"));
        // Each record expands the same downloaded template, so every record must supply each
        // placeholder the template uses.
        record->SetTemplate(advisoryTemplate.m_strText);
        std::string page;
        ASSERT_TRUE(record->ExpandTemplate(page));
        // Any run of letters between two '%' left in the page is a placeholder that the record did
        // not fill.
        EXPECT_FALSE(std::regex_search(page, std::regex("%[A-Za-z]+%")))
            << ChildText(*record, "Id") << " leaves a placeholder";
    }
    EXPECT_GE(advisories, 24);
    EXPECT_GE(platforms.size(), 4u);
    // Each record must carry a non-empty Platform child.
    EXPECT_EQ(platforms.count(""), 0u);
}

TEST_F(DemoFeedTest, BulletinAddressesAreServed) {
    CTagDocument list;
    Load(list, "/monitor/lists/bulletins.xml");
    int addresses = 0;
    // Walks every node depth-first with an explicit stack, counting each URL element wherever it
    // sits and checking that it is served.
    std::vector<const CTagNode*> pending{list.GetRoot()};
    while (!pending.empty()) {
        const CTagNode* node = pending.back();
        pending.pop_back();
        for (const auto& child : node->m_children) {
            pending.push_back(child.get());
            if (child->m_strName == "URL") {
                ExpectServed(child->m_strText);
                ++addresses;
            }
        }
    }
    EXPECT_GE(addresses, 8);
}
