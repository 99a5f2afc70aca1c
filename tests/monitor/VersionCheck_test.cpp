/*
 * Checks how rebuilding the tree from a contents page that carries a product version adds, or
 * leaves out, a "New version" notice item. VersionPage builds such a page around one address
 * folder. Rebuild serves it and runs UpdateContents, then RefreshTree. The tests read the
 * resulting tree lines, the notice item and its data, the sound count and the recorded messages.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/MonitorFixture.h"

namespace {

using Lines = std::vector<std::string>;

// The default argument supplies the address element; passing an empty string leaves it out, which
// the missing-data test uses.
std::string VersionPage(const std::string& version, const std::string& url =
                                                        "<VersionURL>"
                                                        "http://get/new</VersionURL>") {
    return ContentsPage("<Version>" + version + "</Version><VersionText>New version</VersionText>" +
                        url + AddressFolder("Folder", "http://folder"));
}

class VersionCheckTest : public MonitorTest {
protected:
    bool Rebuild(const std::string& page) {
        ServeContents(page);
        // The && skips RefreshTree when UpdateContents fails, and the result is then false.
        return m_monitor->UpdateContents() && m_monitor->RefreshTree(true);
    }
};

struct VersionCase {
    const char* version;
    bool bNotice;
};

class VersionCompareTest : public VersionCheckTest,
                           public ::testing::WithParamInterface<VersionCase> {};

// The program's own product version is "1.0"; versions compare as whole decimal numbers.
TEST_P(VersionCompareTest, NoticeOnlyForAHigherVersion) {
    ASSERT_TRUE(Rebuild(VersionPage(GetParam().version)));
    if (GetParam().bNotice) {
        EXPECT_EQ(TreeLines(), (Lines{"Folder=1", "New version=2", "Saved=0"}));
        EXPECT_EQ(m_monitor->m_hVersionItem, Item("New version"));
        EXPECT_EQ(m_monitor->m_tree.GetItemDataText(Item("New version")), "http://get/new");
        EXPECT_EQ(m_monitor->m_sounds, 1);  // the notice begins an alert episode
    } else {
        EXPECT_EQ(TreeLines(), (Lines{"Folder=1", "Saved=0"}));
        EXPECT_EQ(m_monitor->m_hVersionItem, nullptr);
    }
    EXPECT_TRUE(m_monitor->m_messages.empty());
}

// Beyond plain comparisons the cases pin down parsing: "1.05" and "1.10" are above 1.0, and a
// leading space or plus sign is accepted. " 2.0.1" counts as higher despite its second point,
// while hexadecimal, infinity, not-a-number and a lone point give no notice.
INSTANTIATE_TEST_SUITE_P(Versions, VersionCompareTest,
                         ::testing::Values(VersionCase{"1.1", true}, VersionCase{"1.0", false},
                                           VersionCase{"1.05", true}, VersionCase{"abc", false},
                                           VersionCase{"0.9", false}, VersionCase{"1.10", true},
                                           VersionCase{" 2.0.1", true}, VersionCase{"+1.5", true},
                                           VersionCase{"0x2", false}, VersionCase{"inf", false},
                                           VersionCase{"INFINITY", false},
                                           VersionCase{"nan", false}, VersionCase{".", false}));

TEST_F(VersionCheckTest, MissingNoticeDataIsReportedAndTheRebuildCompletes) {
    // A page without the address element still rebuilds successfully; only a message is recorded
    // and no notice item appears.
    EXPECT_TRUE(Rebuild(VersionPage("2", "")));
    ASSERT_EQ(m_monitor->m_messages.size(), 1u);
    EXPECT_EQ(m_monitor->m_messages[0].text,
              "Product version data on server not formatted correctly.  Please visit contact "
              "technical support");
    EXPECT_EQ(m_monitor->m_messages[0].caption, "Sentinex");
    EXPECT_EQ(m_monitor->m_messages[0].icon, MessageIcon::None);
    EXPECT_EQ(TreeLines(), (Lines{"Folder=1", "Saved=0"}));
}

TEST_F(VersionCheckTest, ReadNoticeStaysReadUntilItsDataChanges) {
    ASSERT_TRUE(Rebuild(VersionPage("1.1")));
    m_monitor->m_tree.SelectItem(Item("New version"));
    // Showing the notice's page marks it read and clears the pending alert.
    m_monitor->OnDownloadComplete();
    EXPECT_FALSE(m_monitor->m_bAlertPending);
    ASSERT_TRUE(Rebuild(VersionPage("1.1")));
    EXPECT_EQ(m_monitor->m_tree.GetItemImage(Item("New version")), StatusRead);
    // Only the changed address turns the notice back into an alert; this brings the second sound,
    // after the first rebuild's one.
    ASSERT_TRUE(Rebuild(VersionPage("1.1", "<VersionURL>http://get/newer</VersionURL>")));
    EXPECT_EQ(m_monitor->m_tree.GetItemImage(Item("New version")), StatusAlert);
    EXPECT_EQ(m_monitor->m_sounds, 2);
}

}  // namespace
