/*
 * Checks what selecting an item shows. Data that begins with "http:" or "https:", matched
 * case-sensitively, opens directly in the content pane, recorded in m_content. Any other data is
 * wrapped in an HTML page, written to m_strMessageFile, and that file is shown instead. Selection
 * alone triggers the display, so the Show helper only inserts and selects. The remaining tests
 * cover a message file that cannot be written, marking read when a download ends, and the handles
 * the monitor holds when items are deleted.
 */
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/MonitorFixture.h"

namespace {

class ItemDisplayTest : public MonitorTest {
protected:
    // Inserts a top-level item with this data (none when null) and selects it.
    HTREEITEM Show(const char* data, HTREEITEM parent = TVI_ROOT) {
        CItemTree& tree = m_monitor->m_tree;
        // Inserted unread, so that marking it read is visible.
        HTREEITEM item = tree.InsertItem("Item", StatusUnread, StatusUnread, parent);
        if (data)
            tree.SetItemData(item, data);
        tree.SelectItem(item);
        return item;
    }

    // Reads the page back from disk.
    std::string MessagePage() const { return ReadFile(m_monitor->m_strMessageFile); }
};

TEST_F(ItemDisplayTest, MessageFileLivesInTheStartDirectory) {
    // The file is named "Message.html" in the directory the test started in.
    EXPECT_EQ(m_monitor->m_strMessageFile,
              (std::filesystem::current_path() / "Message.html").string());
}

struct AddressCase {
    const char* data;
    bool bAddress;
};

class AddressRuleTest : public ItemDisplayTest,
                        public ::testing::WithParamInterface<AddressCase> {};

TEST_P(AddressRuleTest, AddressesOpenDirectlyAndEverythingElseAsMessagePage) {
    const AddressCase& c = GetParam();
    Show(c.data);
    if (c.bAddress) {
        // The address is passed on unchanged, and no message file is written.
        EXPECT_EQ(m_monitor->m_content, std::vector<std::string>{c.data});
        EXPECT_FALSE(std::filesystem::exists(m_monitor->m_strMessageFile));
    } else {
        EXPECT_EQ(m_monitor->m_content, std::vector<std::string>{m_monitor->m_strMessageFile});
        // The wrapper is matched byte for byte, including the closing text and the final "\r\n".
        EXPECT_EQ(MessagePage(), std::string("<HTML><BODY><BR>") + c.data + "<BODY><HTML>\r\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AddressRuleTest,
                         ::testing::Values(AddressCase{"http://host/page", true},
                                           AddressCase{"https:page", true},
                                           AddressCase{"HTTP://host/page", false},
                                           AddressCase{" http://host", false},
                                           AddressCase{"page.html", false}));

TEST_F(ItemDisplayTest, MessagePageWritesLineFeedsAsCarriageReturnLineFeed) {
    // Each "\n" in the data is written as "\r\n".
    Show("<h1>Title</h1>\n<p>text</p>");
    EXPECT_EQ(MessagePage(), "<HTML><BODY><BR><h1>Title</h1>\r\n<p>text</p><BODY><HTML>\r\n");
}

TEST_F(ItemDisplayTest, ItemWithoutDataShowsTheInternalErrorText) {
    // An item with no data gets a page with the internal error text.
    Show(nullptr);
    EXPECT_EQ(MessagePage(), "<HTML><BODY><BR>Internal Error: No data available<BODY><HTML>\r\n");
}

TEST_F(ItemDisplayTest, EmptyDataKeepsThePane) {
    // Empty data opens nothing and leaves the pane as it was.
    Show("");
    EXPECT_TRUE(m_monitor->m_content.empty());
}

// A message page that cannot be written is shown from memory all the same; the user is told
// once, with the file's name.
TEST_F(ItemDisplayTest, UnwritableMessageFileIsReportedOnceAndThePageShownFromMemory) {
    // The folder "missing" does not exist, so every write fails.
    m_monitor->m_strMessageFile = (Home() / "missing" / "Message.html").string();
    Show("first\ntext");
    Show("second");
    EXPECT_TRUE(m_monitor->m_content.empty());
    using Page = std::pair<std::string, std::string>;
    // Each page goes to m_pages together with the file name, in the order the items were shown.
    EXPECT_EQ(m_monitor->m_pages,
              (std::vector<Page>{
                  {"<HTML><BODY><BR>first\r\ntext<BODY><HTML>\r\n", m_monitor->m_strMessageFile},
                  {"<HTML><BODY><BR>second<BODY><HTML>\r\n", m_monitor->m_strMessageFile}}));
    // Two failed writes but only one warning.
    ASSERT_EQ(m_monitor->m_messages.size(), 1u);
    EXPECT_EQ(m_monitor->m_messages[0].text,
              "Unable to create temporary message file\n" + m_monitor->m_strMessageFile +
                  ": No such file or directory\nPages are shown from memory until the program "
                  "ends.");
    EXPECT_EQ(m_monitor->m_messages[0].caption, "Error");
    EXPECT_EQ(m_monitor->m_messages[0].icon, MessageIcon::Warning);
    EXPECT_FALSE(std::filesystem::exists(m_monitor->m_strMessageFile));
}

TEST_F(ItemDisplayTest, DownloadCompleteMarksTheShownLeafReadAndItsFoldersFollow) {
    CItemTree& tree = m_monitor->m_tree;
    HTREEITEM folder = tree.InsertItem("Folder", StatusUnread, StatusUnread);
    HTREEITEM item = Show("http://item", folder);
    // A folder that is shown and finishes downloading stays unread.
    tree.SelectItem(folder);
    m_monitor->OnDownloadComplete();
    EXPECT_EQ(tree.GetItemImage(folder), StatusUnread);  // shown folders are not read
    tree.SelectItem(item);
    m_monitor->OnDownloadComplete();
    EXPECT_EQ(tree.GetItemImage(item), StatusRead);
    EXPECT_EQ(tree.GetItemImage(folder), StatusRead);
}

TEST_F(ItemDisplayTest, DeletedItemsTakeTheirHandlesAlong) {
    CItemTree& tree = m_monitor->m_tree;
    HTREEITEM folder = tree.InsertItem("Folder", StatusUnread, StatusUnread);
    Show("http://item", folder);
    m_monitor->m_hVersionItem = tree.InsertItem("Notice", StatusAlert, StatusAlert, folder);
    // Deleting the folder also deletes the shown item and the notice below it, and the monitor's
    // handles to both become null.
    tree.DeleteItem(folder);
    EXPECT_EQ(m_monitor->m_hShownItem, nullptr);
    EXPECT_EQ(m_monitor->m_hVersionItem, nullptr);
    // With no shown item left, this changes nothing.
    m_monitor->OnDownloadComplete();  // nothing left to mark
    EXPECT_EQ(tree.GetCount(), 0);
}

}  // namespace
