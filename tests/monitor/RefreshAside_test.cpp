// A refresh whose long steps run on another thread, as in the window: what the user does
// meanwhile on the window's thread is kept, a cancel at any step loses nothing, and no second
// refresh starts while one runs.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/MonitorFixture.h"
#include "tree/TreeEditRules.h"

namespace {

using Lines = std::vector<std::string>;

// The steps of an Update handed aside, in order.
enum Step { Redirector, Contents, Build, KeywordsAndReadMarks, FreeOldItems, Steps };

class RefreshAsideTest : public MonitorTest {
protected:
    void SetUp() override {
        MonitorTest::SetUp();
        ServeNews({"A", "B", "C"});
        ServeContents(
            ContentsPage("<RootFolder><Name>News</Name><SubLevels>1</SubLevels>"
                         "<LoadURL>" +
                         Url("/news") +
                         "</LoadURL><ItemName>n</ItemName><ItemURL>u</ItemURL>"
                         "<Default>d</Default></RootFolder>"));
        m_monitor->m_bFirstFetchDone = true;
        m_monitor->OnUpdate();  // the tree of the refresh before
        ASSERT_EQ(TreeLines(), (Lines{"News=1", "News|A=1", "News|B=1", "News|C=1", "Saved=0"}));
        m_monitor->m_bAsideOnThread = true;
        m_monitor->m_asides = 0;
    }

    void ServeNews(const std::vector<std::string>& names) {
        std::string list = "<?xml?><I>";
        for (const std::string& name : names)
            list += "<n>" + name + "</n><u>http://" + name + "</u>";
        Serve("/news", list + "</I>");
    }

    // Shows the item and lets the pane report the end of its download.
    void Read(const char* path) {
        m_monitor->m_tree.SelectItem(Item(path));
        m_monitor->OnDownloadComplete();
    }
};

class RefreshStepTest : public RefreshAsideTest, public ::testing::WithParamInterface<int> {};

// Whichever step is on its way when the user reads an item or opens a folder, the new tree
// has the item read and the folder open; the user's edits wait until the refresh ends.
TEST_P(RefreshStepTest, WhatTheUserDoesMeanwhileSurvivesTheSwap) {
    ServeNews({"A", "B", "C", "D"});
    bool bLocked = true;
    m_monitor->m_whileAside = [&](int at) {
        bLocked = bLocked && m_monitor->m_tree.AreUserEditsLocked();
        if (at != GetParam())
            return;
        Read("News|B");
        m_monitor->m_tree.Expand(Item("News"), true);
    };
    m_monitor->OnUpdate();
    EXPECT_TRUE(bLocked);
    EXPECT_FALSE(m_monitor->m_tree.AreUserEditsLocked());
    EXPECT_EQ(TreeLines(),
              (Lines{"News=1", "News|A=1", "News|B=0", "News|C=1", "News|D=1", "Saved=0"}));
    EXPECT_TRUE(m_monitor->m_tree.IsItemExpanded(Item("News")));
    EXPECT_EQ(m_monitor->m_tree.GetSelectedItem(), Item("News|B"));
    EXPECT_EQ(m_monitor->m_hShownItem, Item("News|B"));
    EXPECT_EQ(m_monitor->m_refreshRunning, (std::vector<bool>{true, false, true, false}));
    EXPECT_TRUE(m_monitor->m_messages.empty());
}

// A cancel ends the refresh as a failed download does, without a message: the tree stays as it
// was, unless the new one was in place already.
TEST_P(RefreshStepTest, ACancelLosesNothing) {
    const Lines before = {"News=1", "News|A=1", "News|B=1", "News|C=1", "Saved=0"};
    const Lines after = {"News=1", "News|A=1", "News|B=1", "News|C=1", "News|D=1", "Saved=0"};
    ServeNews({"A", "B", "C", "D"});
    m_monitor->m_tree.Expand(Item("News"), true);
    m_monitor->m_whileAside = [&](int at) {
        if (at == GetParam())
            m_monitor->CancelRefresh();
    };
    m_monitor->OnUpdate();
    EXPECT_FALSE(m_monitor->IsRefreshing());
    EXPECT_TRUE(m_monitor->m_messages.empty());
    EXPECT_EQ(TreeLines(), GetParam() == FreeOldItems ? after : before);
    EXPECT_TRUE(m_monitor->m_tree.IsItemExpanded(Item("News")));
    // A cancelled download of the pages themselves is a failed one: Offline.
    EXPECT_EQ(m_monitor->m_connection.back(), GetParam() > Contents);

    m_monitor->m_whileAside = nullptr;
    m_monitor->OnUpdate();  // the next refresh runs whole
    EXPECT_EQ(TreeLines(), after);
}

std::string StepName(const ::testing::TestParamInfo<int>& info) {
    const char* const names[] = {"Redirector", "Contents", "Build", "KeywordsAndReadMarks",
                                 "FreeOldItems"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(EveryStep, RefreshStepTest, ::testing::Range(0, static_cast<int>(Steps)),
                         StepName);

TEST_F(RefreshAsideTest, NoSecondRefreshStartsWhileOneRuns) {
    int nested = 0;
    m_monitor->m_nRefreshMinutes = 1;
    m_monitor->OnTimer(CMonitorCore::kWindowTimerId);  // starts the clock
    m_monitor->m_now += 60;
    m_monitor->m_whileAside = [&](int) {
        ++nested;
        m_monitor->OnUpdate();
        m_monitor->OnTimer(CMonitorCore::kWindowTimerId);
    };
    m_monitor->OnUpdate();
    EXPECT_EQ(nested, static_cast<int>(Steps));
    EXPECT_EQ(m_monitor->m_refreshRunning, (std::vector<bool>{true, false, true, false}));

    // The window's dialogs hold the schedule back; the first tick after them catches up.
    m_monitor->m_whileAside = nullptr;
    m_monitor->m_bMayRefresh = false;
    m_monitor->OnTimer(CMonitorCore::kWindowTimerId);
    EXPECT_EQ(m_monitor->m_refreshRunning.size(), 4u);
    m_monitor->m_bMayRefresh = true;
    m_monitor->OnTimer(CMonitorCore::kWindowTimerId);
    EXPECT_EQ(m_monitor->m_refreshRunning.size(), 6u);
}

// The rebuild after a change of the exclusions keeps the user's place as well.
TEST_F(RefreshAsideTest, AnExclusionRebuildKeepsTheUsersPlace) {
    m_monitor->m_tree.Expand(Item("News"), true);
    m_monitor->m_tree.SelectItem(Item("News|C"));
    m_monitor->m_strAlertFolder = "News";
    m_monitor->m_excludeKeywords = {"b"};
    CMonitorCore::SettingsChoice choice;
    choice.bExclusionsChanged = true;
    m_monitor->ApplySettings(choice);
    EXPECT_EQ(TreeLines(), (Lines{"News=1", "News|A=1", "News|C=1", "Saved=0"}));
    EXPECT_TRUE(m_monitor->m_tree.IsItemExpanded(Item("News")));
    EXPECT_EQ(m_monitor->m_tree.GetSelectedItem(), Item("News|C"));
}

}  // namespace
