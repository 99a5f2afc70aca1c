// What a rebuild carries over from the tree before it: the user's folder exactly as it was,
// and the read marks, also across rebuilds that stop half way.

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "platform/InternetSession.h"
#include "support/MonitorFixture.h"
#include "tree/TreeEditRules.h"

namespace {

using Lines = std::vector<std::string>;

// One item as a tuple: level below the first item, name, data, image, selected image.
using ItemState = std::tuple<int, std::string, std::optional<std::string>, int, int>;

// The items from `first` on, its following siblings and all their descendants, in pre-order.
std::vector<ItemState> Snapshot(const CItemTree& tree, HTREEITEM first) {
    std::vector<ItemState> items;
    const auto add = [&](const auto& self, HTREEITEM item, int level) -> void {
        const std::optional<TreeItemData> data = tree.GetItemData(item);
        items.emplace_back(level, std::string(tree.GetItemText(item)),
                           data ? std::optional<std::string>(std::string(*data)) : std::nullopt,
                           tree.GetItemImage(item), tree.GetItemSelectedImage(item));
        for (HTREEITEM child = tree.GetChildItem(item); child;
             child = tree.GetNextSiblingItem(child))
            self(self, child, level + 1);
    };
    for (HTREEITEM item = first; item; item = tree.GetNextSiblingItem(item))
        add(add, item, 0);
    return items;
}

const std::string kUnreachableList =
    "<RootFolder><Name>Broken</Name><SubLevels>1</SubLevels>"
    "<LoadURL>http://127.0.0.1:1/list</LoadURL><ItemName>n</ItemName><ItemURL>u</ItemURL>"
    "<Default>d</Default></RootFolder>";
const std::string kFolderWithoutSubLevels = "<RootFolder><Name>Broken</Name></RootFolder>";

class RebuildCarryOverTest : public MonitorTest {
protected:
    // Downloads the page and rebuilds the tree from it; a failed download inside the rebuild
    // counts as false.
    bool Refresh(const std::string& page, bool bSound = true) {
        ServeContents(page);
        if (!m_monitor->UpdateContents())
            return false;
        try {
            return m_monitor->RefreshTree(bSound);
        } catch (const DownloadError&) {
            return false;
        }
    }

    // The folder "News" of sub-level 1 with the item list served as "/news".
    std::string NewsFolder() const {
        return "<RootFolder><Name>News</Name><SubLevels>1</SubLevels><LoadURL>" + Url("/news") +
               "</LoadURL><ItemName>n</ItemName><ItemURL>u</ItemURL><Default>d</Default>"
               "</RootFolder>";
    }

    // Serves the list of (name, address) pairs as "/news".
    void ServeNews(const std::vector<std::pair<std::string, std::string>>& items) {
        std::string list = "<?xml?><I>";
        for (const auto& [name, url] : items)
            list += "<n>" + name + "</n><u>" + url + "</u>";
        Serve("/news", list + "</I>");
    }

    // Shows the item and lets the pane report the end of its download.
    void Read(HTREEITEM item) {
        m_monitor->m_tree.SelectItem(item);
        m_monitor->OnDownloadComplete();
    }

    // The top-level items as "name:data:number of children".
    Lines TopLevel() const {
        const CItemTree& tree = m_monitor->m_tree;
        Lines top;
        for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item))
            top.push_back(std::string(tree.GetItemText(item)) + ":" + tree.GetItemDataText(item) +
                          ":" + std::to_string(tree.GetChildCount(item)));
        return top;
    }
};

// --- The user's folder ----------------------------------------------------------------------

struct EndCase {
    const char* name;
    std::string brokenFolder;  // stops the rebuild after the first folder; empty: none
};

class UserFolderCarryOverTest : public RebuildCarryOverTest,
                                public ::testing::WithParamInterface<EndCase> {};

// Names with "|" or TAB, pages with TABs and line breaks, items without data, statuses and
// order: the folder and the top-level items after it come back exactly, however the rebuild
// ends.
TEST_P(UserFolderCarryOverTest, ComesBackExactlyAsItWas) {
    CItemTree& tree = m_monitor->m_tree;
    const HTREEITEM saved = tree.InsertItem("Saved", 1, 1);
    tree.SetItemData(saved, "saved default");
    tree.SetItemData(tree.InsertItem("Advisory", 1, 1, saved),
                     "<table>\n\t<tr><td>\t7 systems</td></tr>\n</table>\n");
    tree.SetItemData(tree.InsertItem("CVE-2026-0001 | Product", 0, 0, saved), "http://x/?a|b");
    tree.SetItemData(tree.InsertItem("Tab\tin name", 0, 0, saved), "");
    tree.SetItemData(tree.InsertItem("", 0, 0, saved), "no name");
    tree.InsertItem("Without data", 1, 1, saved);
    const HTREEITEM inner = tree.InsertItem("Folder", 1, 1, saved);
    tree.SetItemData(inner, "f");
    tree.SetItemData(tree.InsertItem("Inner | deep", 1, 1, inner), "line 1\r\nline 2\t");
    tree.SetItemData(tree.InsertItem("Kept at the top", 0, 0), "\ttop\t0\t0");
    ASSERT_TRUE(tree.SetDropFolder(saved, true));
    const std::vector<ItemState> before = Snapshot(tree, saved);

    const bool bComplete = GetParam().brokenFolder.empty();
    const std::string page =
        ContentsPage(AddressFolder("First", "http://first") + GetParam().brokenFolder);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Refresh(page), bComplete);
        // The drop folder is the copy, after the server's folders.
        const HTREEITEM folder = tree.GetDropFolder();
        EXPECT_EQ(tree.GetItemRow(folder), bComplete ? 1 : 2);
        EXPECT_EQ(Snapshot(tree, folder), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, UserFolderCarryOverTest,
                         ::testing::Values(EndCase{"Complete", ""},
                                           EndCase{"FormatError", kFolderWithoutSubLevels},
                                           EndCase{"DownloadError", kUnreachableList}),
                         [](const auto& info) { return std::string(info.param.name); });

// A server folder named like the user's folder is a folder of the server: it is rebuilt like
// any other, and the user's folder stays the one that takes the drops.
TEST_F(RebuildCarryOverTest, ServerFolderNamedSavedNeitherSwallowsNorIsSwallowed) {
    CItemTree& tree = m_monitor->m_tree;
    const std::string page = ContentsPage(AddressFolder("News", "http://news") +
                                          AddressFolder("Saved", "http://server/saved"));
    ASSERT_TRUE(Refresh(page));
    const Lines built = {"News:http://news:0", "Saved:http://server/saved:0", "Saved::0"};
    EXPECT_EQ(TopLevel(), built);
    EXPECT_EQ(tree.GetDropFolder(), tree.GetChildAt(TVI_ROOT, 2));

    tree.SetContextItem(Item("News"));
    ASSERT_TRUE(OnItemCommand(tree, ID_ITEM_COPY_TO_SAVED));
    const Lines withCopy = {"News:http://news:0", "Saved:http://server/saved:0", "Saved::1"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Refresh(page));
        EXPECT_EQ(TopLevel(), withCopy);
        EXPECT_EQ(tree.GetDropFolder(), tree.GetChildAt(TVI_ROOT, 2));
    }

    // After a restart the tree comes from its file, without a drop folder: the user's folder
    // follows the server's.
    tree.OnDestroy();
    m_monitor = std::make_unique<RecordingMonitor>();
    m_monitor->m_strContentsUrl = Url("/data.html");
    m_monitor->m_tree.OnAttach();
    m_monitor->m_bRefreshOnStartUp = false;
    ASSERT_TRUE(m_monitor->StartUpContents());
    EXPECT_EQ(TopLevel(), withCopy);
    EXPECT_EQ(m_monitor->m_tree.GetDropFolder(), m_monitor->m_tree.GetChildAt(TVI_ROOT, 2));
    ASSERT_TRUE(Refresh(page));
    EXPECT_EQ(TopLevel(), withCopy);
}

// An alert folder name left over from a server folder named like the user's folder never
// makes the user's folder the alert folder: its items are neither removed nor alerted.
TEST_F(RebuildCarryOverTest, TheUserFolderIsNeverTheAlertFolder) {
    CItemTree& tree = m_monitor->m_tree;
    m_monitor->m_strAlertFolder = "Saved";
    m_monitor->m_excludeKeywords = {"beta"};
    m_monitor->m_alertKeywords = {"kernel"};
    const HTREEITEM saved = tree.InsertItem("Saved", 1, 1);
    tree.SetItemData(tree.InsertItem("beta kept", 0, 0, saved), "b");
    tree.SetItemData(tree.InsertItem("kernel kept", 1, 1, saved), "k");
    ASSERT_TRUE(Refresh(ContentsPage(AddressFolder("News", "http://news"))));
    EXPECT_EQ(TreeLines(),
              (Lines{"News=1", "Saved=1", "Saved|beta kept=0", "Saved|kernel kept=1"}));
    EXPECT_EQ(m_monitor->m_sounds, 0);
}

// --- Read marks -----------------------------------------------------------------------------

struct StopCase {
    const char* name;
    std::string brokenFolder;
    bool bNewsFirst;  // the folder is built before the rebuild stops
};

class StoppedRebuildTest : public RebuildCarryOverTest,
                           public ::testing::WithParamInterface<StopCase> {};

// Rebuilds that stop half way keep the read marks of the last complete one for the next:
// nothing read comes back unread, no read alert sounds again, and an excluded item never
// shows.
TEST_P(StoppedRebuildTest, KeepReadMarksForTheNextCompleteRebuild) {
    const StopCase& c = GetParam();
    m_monitor->m_strAlertFolder = "News";
    m_monitor->m_alertKeywords = {"kernel"};
    m_monitor->m_excludeKeywords = {"beta"};
    ServeNews({{"kernel fix", "http://k"}, {"beta tools", "http://b"}, {"other", "http://o"}});
    const std::string goodPage = ContentsPage(NewsFolder());
    ASSERT_TRUE(Refresh(goodPage));
    EXPECT_EQ(TreeLines(), (Lines{"News=2", "News|kernel fix=2", "News|other=1", "Saved=0"}));
    EXPECT_EQ(m_monitor->m_sounds, 1);
    Read(Item("News|kernel fix"));
    Read(Item("News|other"));
    ASSERT_FALSE(m_monitor->m_bAlertPending);

    const std::string stoppedPage =
        ContentsPage(c.bNewsFirst ? NewsFolder() + c.brokenFolder : c.brokenFolder + NewsFolder());
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(Refresh(stoppedPage));
        EXPECT_EQ(TreeLines(), c.bNewsFirst ? (Lines{"News=0", "News|kernel fix=0", "News|other=0",
                                                     "Broken=1", "Saved=0"})
                                            : (Lines{"Broken=1", "Saved=0"}));
    }

    ASSERT_TRUE(Refresh(goodPage));
    EXPECT_EQ(TreeLines(), (Lines{"News=0", "News|kernel fix=0", "News|other=0", "Saved=0"}));
    EXPECT_FALSE(m_monitor->m_bAlertPending);
    EXPECT_EQ(m_monitor->m_sounds, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, StoppedRebuildTest,
    ::testing::Values(StopCase{"FormatErrorBeforeTheFolder", kFolderWithoutSubLevels, false},
                      StopCase{"FormatErrorAfterTheFolder", kFolderWithoutSubLevels, true},
                      StopCase{"DownloadErrorBeforeTheFolder", kUnreachableList, false},
                      StopCase{"DownloadErrorAfterTheFolder", kUnreachableList, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Two records with the same name and page are two items: once both are read, both stay read
// and neither sounds again.
TEST_F(RebuildCarryOverTest, EveryReadCopyOfARepeatedRecordStaysRead) {
    m_monitor->m_strAlertFolder = "News";
    m_monitor->m_alertKeywords = {"kernel"};
    ServeNews({{"kernel fix", "http://k"}, {"kernel fix", "http://k"}, {"kernel fix", "http://k"}});
    const std::string page = ContentsPage(NewsFolder());
    ASSERT_TRUE(Refresh(page));
    EXPECT_EQ(m_monitor->m_sounds, 1);
    CItemTree& tree = m_monitor->m_tree;
    Read(tree.GetChildAt(Item("News"), 0));
    Read(tree.GetChildAt(Item("News"), 1));
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(Refresh(page));
        // Two marks for three copies: the third is still an alert, but of the same episode.
        EXPECT_EQ(TreeLines(), (Lines{"News=2", "News|kernel fix=0", "News|kernel fix=0",
                                      "News|kernel fix=2", "Saved=0"}));
        EXPECT_EQ(m_monitor->m_sounds, 1);
    }
    Read(tree.GetChildAt(Item("News"), 2));
    ASSERT_TRUE(Refresh(page));
    EXPECT_EQ(TreeLines(), (Lines{"News=0", "News|kernel fix=0", "News|kernel fix=0",
                                  "News|kernel fix=0", "Saved=0"}));
    EXPECT_EQ(m_monitor->m_sounds, 1);
}

}  // namespace
