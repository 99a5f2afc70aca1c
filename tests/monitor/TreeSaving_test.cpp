/*
 * Checks that the monitor writes its item tree to the tree file some seconds after each change,
 * with time driven by hand. Tick advances the monitor's injected clock and fires the window timer,
 * Stored reads the file back, and Current renders the live tree in the same line form. Each test
 * starts from a tree that StartMonitor has just saved, so file and tree agree. It then changes the
 * tree and compares Stored with the old and current lines after chosen ticks. The cases cover the
 * delay after a change, bursts, a write on another thread, an unchanged tree and a failing save.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "monitor/MonitorCore.h"
#include "support/MonitorFixture.h"
#include "tree/TreeEditRules.h"
#include "tree/TreeFile.h"

namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

// The tree file follows every change of the tree a few seconds later, driven by the window
// timer and the injected clock.
class TreeSavingTest : public MonitorTest {
protected:
    void SetUp() override {
        MonitorTest::SetUp();
        ServeContents(ContentsPage(AddressFolder("Server", "http://server")));
        StartMonitor();
    }

    // A monitor whose tree was loaded from the file: two folders, the second one "Saved".
    void StartMonitor() {
        // Replaces any earlier monitor, so each call starts with a new monitor object; the loop in
        // the first test relies on this to run every case from the same saved state.
        m_monitor = std::make_unique<RecordingMonitor>();
        m_monitor->m_strContentsUrl = Url("/data.html");
        CItemTree& tree = m_monitor->m_tree;
        const HTREEITEM news = tree.InsertItem("News", StatusUnread, StatusUnread);
        tree.SetItemData(tree.InsertItem("A", StatusUnread, StatusUnread, news), "http://a");
        tree.SetItemData(tree.InsertItem("B", StatusRead, StatusRead, news), "<p>b</p>");
        const HTREEITEM saved = tree.InsertItem("Saved", StatusRead, StatusRead);
        tree.SetItemData(tree.InsertItem("Kept", StatusRead, StatusRead, saved), "k");
        tree.SetDropFolder("Saved", true);
        tree.EnableDrag(true);
        std::string error;
        // Saving here makes the file match the tree, so Stored() is the baseline each change is
        // compared against; the assertion stops the test and prints the error if the save fails.
        ASSERT_TRUE(tree.SaveFile(error)) << error;
    }

    // A popup menu command on the item at `path`.
    std::function<void(CMonitorCore&)> ContextCommand(const std::string& path, int command) {
        // Captures path and command by value and takes the monitor as a parameter, so the closure
        // can be built once and applied to whichever monitor exists when it runs, including the
        // new ones StartMonitor makes.
        return [this, path, command](CMonitorCore& core) {
            core.m_tree.SetContextItem(Item(path));
            OnItemCommand(core.m_tree, command);
        };
    }

    // Advancing by zero fires the timer without moving the clock, which the tests use to let the
    // monitor notice a change at the current time.
    void Tick(int secondsLater) {
        m_monitor->m_now += secondsLater;
        m_monitor->OnTimer(CMonitorCore::kWindowTimerId);
    }

    static Lines Stored() {
        Lines lines;
        std::string reason;
        // The load's error reason is dropped: a missing or unreadable file shows only through what
        // lines holds afterwards.
        treefile::LoadLines("Sentinex.dat", lines, reason);
        return lines;
    }

    Lines Current() const {
        Lines lines;
        // Renders the tree from the root in the line form the file holds, so Stored and Current
        // compare directly.
        m_monitor->m_tree.WriteItemLines(lines, TVI_ROOT);
        return lines;
    }
};

// The timer ticks twice a second: a change is seen at the next tick and written two seconds
// later.
TEST_F(TreeSavingTest, EveryChangeOfTheTreeIsSavedTwoSecondsAfterIt) {
    struct Case {
        const char* what;
        std::function<void(CMonitorCore&)> change;
    };
    const Case cases[] = {
        {"refresh",
         [](CMonitorCore& core) {
             // The first-fetch flag is set before OnUpdate; the ASSERT_NE in the loop checks that
             // this path really changes the tree.
             core.m_bFirstFetchDone = true;
             core.OnUpdate();
         }},
        {"mark read", ContextCommand("News|A", ID_ITEM_MARK_READ)},
        {"mark unread", ContextCommand("News|B", ID_ITEM_MARK_UNREAD)},
        {"page shown",
         [this](CMonitorCore& core) {
             core.m_tree.SelectItem(Item("News|A"));
             core.OnDownloadComplete();
         }},
        {"copy to Saved", ContextCommand("News|A", ID_ITEM_COPY_TO_SAVED)},
        {"drop",
         [this](CMonitorCore& core) {
             ASSERT_TRUE(BeginItemDrag(core.m_tree, Item("News|B")));
             ASSERT_NE(DropDraggedItem(core.m_tree, Item("Saved")), nullptr);
         }},
        {"delete key",
         [this](CMonitorCore& core) {
             core.m_tree.SelectItem(Item("Saved|Kept"));
             ASSERT_TRUE(HandleDeleteKey(core.m_tree));
         }},
        {"delete command", ContextCommand("Saved|Kept", ID_ITEM_DELETE)},
    };
    // Per case, the clock moves one second and the change is made, then Tick(0) lets the timer see
    // it. One more second passes with the file still as before, and only the tick two seconds
    // after the change was seen writes it and clears the modified flag.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartMonitor();
        const Lines before = Stored();
        Tick(1);
        c.change(*m_monitor);
        // Guards against a case that leaves the tree unchanged, which would let the save checks
        // below pass without any save.
        ASSERT_NE(Current(), before);
        Tick(0);
        Tick(1);
        EXPECT_EQ(Stored(), before);
        Tick(1);
        EXPECT_EQ(Stored(), Current());
        EXPECT_FALSE(m_monitor->m_tree.IsModified());
    }
}

TEST_F(TreeSavingTest, ABurstOfChangesIsWrittenOnceItIsOverOrAfterThirtySecondsAtMost) {
    const Lines before = Stored();
    CItemTree& tree = m_monitor->m_tree;
    // The values alternate 0, 1, 0, so every tick sees a change and the quiet period starts over;
    // the file must stay untouched throughout.
    for (int second = 0; second < 3; ++second) {
        tree.SetItemStatus(Item("News|A"), second % 2, second % 2, false, 0);
        Tick(1);
        EXPECT_EQ(Stored(), before) << second;
    }
    Tick(1);
    EXPECT_EQ(Stored(), before);
    Tick(1);
    // Two seconds after the last tick that saw a change, the burst is written.
    EXPECT_EQ(Stored(), Current());

    // Changes that never stop are saved all the same.
    const Lines saved = Stored();
    int seconds = 0;
    // The values now alternate between 1 and 2, so each tick sees a fresh change; the loop stops
    // when the file changes or after 60 seconds.
    while (Stored() == saved && seconds < 60) {
        tree.SetItemStatus(Item("News|A"), 1 + seconds % 2, 1 + seconds % 2, false, 0);
        Tick(1);
        ++seconds;
    }
    // The count must exceed the quiet period, since the tree never stays still, and may be one
    // above the longest delay to allow for the tick that first saw a change.
    EXPECT_GT(seconds, CMonitorCore::kSaveQuietSeconds);
    EXPECT_LE(seconds, CMonitorCore::kSaveLatestSeconds + 1);
}

// The file is written aside, as in the window, from the tree exactly as it stood when the save
// began: meanwhile the user's edits are refused, a read mark waits for the write to end, and
// no second save starts; what changed is saved at the next due save.
TEST_F(TreeSavingTest, AWriteAsideSavesTheTreeAsItWasWhenItBegan) {
    // The copy makes the tree differ from the file; its encoded lines, taken before any tick, are
    // exactly what the write must produce.
    ContextCommand("News|A", ID_ITEM_COPY_TO_SAVED)(*m_monitor);
    const std::string atSave = treefile::EncodeLines(Current());
    CItemTree& tree = m_monitor->m_tree;
    m_monitor->m_bAsideOnThread = true;
    int asides = 0;
    // Runs while the write is in progress: the delete key must be refused, the item can still be
    // marked read, and a tick as late as the longest delay must not start another save, which
    // asides staying at one confirms.
    m_monitor->m_whileAside = [&](int) {
        ++asides;
        tree.SelectItem(Item("Saved|Kept"));
        EXPECT_FALSE(HandleDeleteKey(tree));
        tree.SelectItem(Item("News|A"));
        m_monitor->OnDownloadComplete();
        EXPECT_EQ(tree.GetItemImage(Item("News|A")), StatusRead);
        Tick(CMonitorCore::kSaveLatestSeconds);
    };
    Tick(0);
    Tick(CMonitorCore::kSaveQuietSeconds);
    EXPECT_EQ(asides, 1);
    std::ifstream file("Sentinex.dat", std::ios::binary);
    // Compares raw bytes with the encoding taken before the read mark, so the write used the tree
    // as it stood when it began.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), atSave);
    EXPECT_FALSE(tree.AreUserEditsLocked());
    // Still modified because the read mark came after that snapshot.
    EXPECT_TRUE(tree.IsModified());

    // Without the callback the next due save writes the read mark too and leaves the tree
    // unmodified.
    m_monitor->m_whileAside = nullptr;
    Tick(0);
    Tick(CMonitorCore::kSaveQuietSeconds);
    EXPECT_EQ(Stored(), Current());
    EXPECT_FALSE(tree.IsModified());
}

TEST_F(TreeSavingTest, NothingIsWrittenWhileTheTreeStaysAsSaved) {
    fs::remove("Sentinex.dat");
    // Fifty seconds of ticks with no change write nothing, so saves follow changes, not the clock.
    for (int tick = 0; tick < 10; ++tick)
        Tick(5);
    EXPECT_FALSE(fs::exists("Sentinex.dat"));
}

TEST_F(TreeSavingTest, AFailedSaveIsShownOnceAndTriedAgainLater) {
    CItemTree& tree = m_monitor->m_tree;
    // The name is relative; the message shows it resolved under the home folder, where no folder
    // named gone exists yet.
    tree.SetFileName("gone/Sentinex.dat");
    tree.SetItemStatus(Item("News|A"), 0, 0, false, 0);
    // One tick sees the change, and the next, two seconds later, attempts the save.
    Tick(1);
    Tick(2);
    ASSERT_EQ(m_monitor->m_messages.size(), 1u);
    EXPECT_EQ(m_monitor->m_messages[0].text,
              "The folder of " + (Home() / "gone/Sentinex.dat").string() + " was not found.");
    EXPECT_EQ(m_monitor->m_messages[0].icon, MessageIcon::Warning);
    // A second change and due save must not add a second message.
    tree.SetItemStatus(Item("News|A"), 1, 1, false, 0);
    Tick(1);
    Tick(2);
    EXPECT_EQ(m_monitor->m_messages.size(), 1u);

    // Created relative to the current directory, which must be the home folder for the retry to
    // find it. The retry then succeeds on the tick kSaveRetrySeconds later, with no new change and
    // no new message.
    fs::create_directory("gone");
    Tick(CMonitorCore::kSaveRetrySeconds);
    EXPECT_TRUE(fs::exists("gone/Sentinex.dat"));
    EXPECT_FALSE(tree.IsModified());
    EXPECT_EQ(m_monitor->m_messages.size(), 1u);
}

}  // namespace
