#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "monitor/AlertSteps.h"
#include "support/MonitorFixture.h"

namespace {

using Lines = std::vector<std::string>;

// A page with an address folder and the alert folder "Advisories", whose records are served
// by each test.
class AlertMatchingTest : public MonitorTest {
protected:
    void SetUp() override {
        MonitorTest::SetUp();
        Serve("/template", "%Title%");
        ServeContents(ContentsPage(
            AddressFolder("Linux news", "http://news") +
            "<RootFolder><Name>Advisories</Name><SubLevels>2</SubLevels><FilterItem>Yes"
            "</FilterItem><LoadURL>" +
            Url("/records") +
            "</LoadURL><ItemRoot>A</ItemRoot>"
            "<Default>d</Default><ItemName>T</ItemName><GroupBy>P</GroupBy><TemplateURL>" +
            Url("/template") + "</TemplateURL></RootFolder>"));
    }

    // Serves records of (group, title).
    void ServeRecords(const std::vector<std::pair<std::string, std::string>>& records) {
        std::string list = "<?xml?><L>";
        for (const auto& [group, title] : records)
            list += "<A><P>" + group + "</P><T>" + title + "</T></A>";
        Serve("/records", list + "</L>");
    }

    bool Refresh(bool bSound = true) {
        return m_monitor->UpdateContents() && m_monitor->RefreshTree(bSound);
    }

    // Shows the item and lets the pane report the end of its download.
    void Read(const std::string& path) {
        m_monitor->m_tree.SelectItem(Item(path));
        m_monitor->OnDownloadComplete();
    }
};

TEST_F(AlertMatchingTest, AlertEpisodeSoundsOnceAndEndsWhenTheAlertIsRead) {
    m_monitor->m_alertKeywords = {"linux"};
    ServeRecords({{"Linux", "Red Hat Linux kernel update"}, {"BSD", "ssh"}});
    ASSERT_TRUE(Refresh());
    // Only the alert folder is matched: "Linux news" stays unread.
    EXPECT_EQ(TreeLines(), (Lines{"Linux news=1", "Advisories=2", "Advisories|Linux=2",
                                  "Advisories|Linux|Red Hat Linux kernel update=2",
                                  "Advisories|BSD=1", "Advisories|BSD|ssh=1", "Saved=0"}));
    EXPECT_TRUE(m_monitor->m_bAlertPending);
    EXPECT_EQ(m_monitor->m_sounds, 1);

    // Still unread at the next refresh: an alert again, but the episode is the same one.
    ASSERT_TRUE(Refresh());
    EXPECT_EQ(m_monitor->m_tree.GetItemImage(Item("Advisories|Linux|Red Hat Linux kernel update")),
              StatusAlert);
    EXPECT_EQ(m_monitor->m_sounds, 1);

    Read("Advisories|Linux|Red Hat Linux kernel update");
    EXPECT_FALSE(m_monitor->m_bAlertPending);
    // Read before the rebuild: marked as an alert, then read again; no alert, no sound.
    ASSERT_TRUE(Refresh());
    EXPECT_EQ(m_monitor->m_tree.GetItemImage(Item("Advisories|Linux|Red Hat Linux kernel update")),
              StatusRead);
    EXPECT_EQ(m_monitor->m_tree.GetItemImage(Item("Advisories")), StatusUnread);
    EXPECT_FALSE(m_monitor->m_bAlertPending);
    EXPECT_EQ(m_monitor->m_sounds, 1);
}

TEST_F(AlertMatchingTest, EpisodeBegunWithoutSoundSoundsAtTheNextRefresh) {
    m_monitor->m_alertKeywords = {"kernel"};
    ServeRecords({{"Linux", "kernel"}});
    ASSERT_TRUE(Refresh(false));
    EXPECT_TRUE(m_monitor->m_bSoundDue);
    EXPECT_EQ(m_monitor->m_sounds, 0);
    ASSERT_TRUE(Refresh(true));
    EXPECT_EQ(m_monitor->m_sounds, 1);
}

TEST_F(AlertMatchingTest, SoundSwitchedOffStillBeginsTheEpisode) {
    m_monitor->m_alertKeywords = {"kernel"};
    m_monitor->m_bAlertSound = 0;
    ServeRecords({{"Linux", "kernel"}});
    ASSERT_TRUE(Refresh());
    EXPECT_TRUE(m_monitor->m_bAlertPending);
    EXPECT_EQ(m_monitor->m_sounds, 0);
}

TEST_F(AlertMatchingTest, ExclusionComesFirstAndRemovesEachMatchOnce) {
    m_monitor->m_alertKeywords = {"linux", "windows"};
    m_monitor->m_excludeKeywords = {"beta", "tools", "solaris"};
    ServeRecords({{"Linux", "Linux beta tools"},
                  {"Linux", "Linux kernel"},
                  {"Windows", "smb"},
                  {"BSD", "beta ssh"},
                  {"Solaris", "nfs"}});
    ASSERT_TRUE(Refresh());
    // The excluded item is removed and raises no alert; its next sibling is examined as
    // usual. An alerted group turns its unread items into alerts. A group left without items
    // follows its remaining children: none, so it is read. An excluded group goes whole.
    EXPECT_EQ(TreeLines(), (Lines{"Linux news=1", "Advisories=2", "Advisories|Linux=2",
                                  "Advisories|Linux|Linux kernel=2", "Advisories|Windows=2",
                                  "Advisories|Windows|smb=2", "Advisories|BSD=0", "Saved=0"}));
}

// The rebuild takes both keyword steps in one walk; on any tree that must come to what the
// two steps one after the other come to.
TEST_F(AlertMatchingTest, BothStepsInOneWalkEndAsOneAfterTheOther) {
    m_monitor->m_strAlertFolder = "Advisories";
    m_monitor->m_alertKeywords = {"ssh", "kernel"};
    m_monitor->m_excludeKeywords = {"beta"};
    const char* const names[] = {"Linux kernel", "beta",           "SSH daemon",    "Beta ssh",
                                 "mail",         "Web beta tools", "print spooler", "Kernel beta"};
    CItemTree& tree = m_monitor->m_tree;
    std::mt19937 random(1212);
    for (int round = 0; round < 300; ++round) {
        tree.DeleteAllItems();
        // Folders three levels deep, some of them empty, every item unread as after a build.
        std::vector<HTREEITEM> folders{tree.InsertItem("Advisories", StatusUnread, StatusUnread)};
        const int count = std::uniform_int_distribution<int>(1, 25)(random);
        for (int i = 0; i < count; ++i) {
            const HTREEITEM parent =
                folders[std::uniform_int_distribution<size_t>(0, folders.size() - 1)(random)];
            const char* name = names[std::uniform_int_distribution<size_t>(0, 7)(random)];
            const HTREEITEM item = tree.InsertItem(name, StatusUnread, StatusUnread, parent);
            if (random() % 3 == 0 && tree.GetParentItem(parent) == nullptr)
                folders.push_back(item);
        }
        std::vector<std::string> before, together, oneAfterTheOther;
        tree.WriteItemLines(before, TVI_ROOT);
        // The rebuild's one walk over the alert folder.
        alertsteps::ApplyKeywords(tree,
                                  alertsteps::FindAlertFolder(tree, m_monitor->m_strAlertFolder),
                                  m_monitor->m_excludeKeywords, m_monitor->m_alertKeywords);
        tree.WriteItemLines(together, TVI_ROOT);
        tree.DeleteAllItems();
        tree.ReadItemLines(before);
        m_monitor->RemoveExcludedItems();
        m_monitor->MarkAlertItems();
        tree.WriteItemLines(oneAfterTheOther, TVI_ROOT);
        ASSERT_EQ(together, oneAfterTheOther) << ::testing::PrintToString(before);
    }
}

TEST_F(AlertMatchingTest, EmptyKeywordMatchesEveryName) {
    m_monitor->m_excludeKeywords = {""};
    ServeRecords({{"Linux", "kernel"}, {"BSD", "ssh"}});
    ASSERT_TRUE(Refresh());
    EXPECT_EQ(TreeLines(), (Lines{"Linux news=1", "Advisories=0", "Saved=0"}));
}

// A new alert keyword from the settings dialog marks unread items only: what the user has read
// stays read, and its folder with it.
TEST_F(AlertMatchingTest, ANewAlertKeywordLeavesReadItemsRead) {
    ServeRecords({{"Linux", "kernel"}, {"Linux", "glibc"}});
    ASSERT_TRUE(Refresh());
    Read("Advisories|Linux|kernel");
    m_monitor->m_alertKeywords = {"Kernel"};
    m_monitor->ApplySettings({});
    EXPECT_EQ(m_monitor->m_tree.GetItemImage(Item("Advisories|Linux|kernel")), StatusRead);
    EXPECT_EQ(m_monitor->m_tree.GetItemImage(Item("Advisories|Linux")), StatusUnread);
    EXPECT_FALSE(m_monitor->m_bAlertPending);

    m_monitor->m_alertKeywords = {"glibc"};
    m_monitor->ApplySettings({});
    EXPECT_EQ(m_monitor->m_tree.GetItemImage(Item("Advisories|Linux|glibc")), StatusAlert);
    EXPECT_EQ(m_monitor->m_tree.GetItemImage(Item("Advisories|Linux|kernel")), StatusRead);
}

TEST_F(AlertMatchingTest, ClearAlertMarksKeepsTheVersionNotice) {
    m_monitor->m_alertKeywords = {"kernel"};
    ServeRecords({{"Linux", "kernel"}});
    ASSERT_TRUE(Refresh());
    CItemTree& tree = m_monitor->m_tree;
    m_monitor->m_hVersionItem = tree.InsertItem("Notice", StatusAlert, StatusAlert);
    m_monitor->ClearAlertMarks();
    EXPECT_EQ(tree.GetItemImage(Item("Advisories|Linux|kernel")), StatusUnread);
    EXPECT_EQ(tree.GetItemImage(Item("Advisories")), StatusUnread);
    EXPECT_EQ(tree.GetItemImage(Item("Notice")), StatusAlert);
}

}  // namespace
