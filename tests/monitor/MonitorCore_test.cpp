/*
 * Exercises CMonitorCore through the MonitorTest fixture, which provides the monitor, a local
 * server with request counts, and helpers that render the tree as "path=image" lines. The start-up
 * tests cover building the tree, loading keywords and navigating the banner and content panes. The
 * schedule tests drive OnTimer and OnUpdate with a hand-set clock in m_now. The remaining tests
 * check how download errors are reported, what ApplySettings changes, desktop alert notices, tray
 * flashing and the test button. Each test reads its results from the monitor's recording members,
 * such as m_messages, m_content, m_notices and m_trayIcons.
 */
#include "monitor/MonitorCore.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/InternetSession.h"
#include "platform/Profile.h"
#include "support/MonitorFixture.h"

namespace {

using Lines = std::vector<std::string>;

// A contents page with a default address, a banner address, a saved default and one address folder
// "Server"; a successful start-up builds "Server" followed by the user's "Saved" folder from it.
const std::string kPage = ContentsPage(
    "<Default>http://default</Default><Banner>http://banner</Banner>"
    "<SavedDefault>saved.html</SavedDefault>" +
    AddressFolder("Server", "http://server"));

class MonitorCoreTest : public MonitorTest {
protected:
    // Items that stand for a tree saved at the last exit.
    void AddSavedTree(int items) {
        // All items are top-level with image 0; only the first is named "Saved", so tests can tell
        // it apart from the filler items.
        for (int i = 0; i < items; ++i)
            m_monitor->m_tree.InsertItem(i == 0 ? "Saved" : "Old " + std::to_string(i), 0, 0);
    }

    // Counts every request the local server has received, whether it came from the contents page
    // or from a folder's list.
    size_t Downloads() const { return m_server.Requests().size(); }

    // Stores a keyword list as the settings dialog leaves it.
    static void StoreKeywords(const std::string& section, const Lines& entries) {
        // Writes the count first, then "Item0" to "Item<n-1>", so an empty list stores only
        // ItemCount = 0.
        WriteProfileInt(section, "ItemCount", static_cast<int>(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i)
            WriteProfileString(section, "Item" + std::to_string(i), entries[i]);
    }
};

// --- Start-up -------------------------------------------------------------------------------

TEST_F(MonitorCoreTest, StartUpBuildsTheTreeAndNavigatesBothPanes) {
    ServeContents(kPage);
    // The test expects only the entry that begins with the \x01 byte to survive, lower-cased,
    // while "Solaris" is dropped.
    StoreKeywords("AlertList", {"\x01Linux", "Solaris"});
    StoreKeywords("ExcludeList", {"\x01"
                                  "BETA"});
    EXPECT_TRUE(m_monitor->StartUpContents());
    EXPECT_EQ(TreeLines(), (Lines{"Server=1", "Saved=0"}));
    EXPECT_EQ(m_monitor->m_tree.GetItemDataText(Item("Saved")), "saved.html");
    EXPECT_EQ(m_monitor->m_alertKeywords, Lines{"linux"});
    EXPECT_EQ(m_monitor->m_excludeKeywords, Lines{"beta"});
    EXPECT_EQ(m_monitor->m_banner, Lines{"http://banner"});
    EXPECT_EQ(m_monitor->m_content, Lines{"http://default"});
    EXPECT_EQ(m_monitor->m_tree.GetContextMenuId(), 151);
    // One entry per connection-state report: a single successful start-up reports online once.
    EXPECT_EQ(m_monitor->m_connection, std::vector<bool>{true});
}

TEST_F(MonitorCoreTest, StartUpWithoutServerShowsTheWelcomePage) {
    // Port 1 on the loopback address is expected to refuse the connection, so the contents
    // download fails.
    m_monitor->m_strContentsUrl = "http://127.0.0.1:1/data.html";
    StoreKeywords("AlertList", {"\x01Linux"});
    EXPECT_FALSE(m_monitor->StartUpContents());
    // The fallback page is resolved against the working directory and becomes both the default and
    // the first content navigation.
    const std::string welcome = (std::filesystem::current_path() / "SnxWelcome.html").string();
    EXPECT_EQ(m_monitor->m_strDefault, welcome);
    EXPECT_EQ(m_monitor->m_content, Lines{welcome});
    EXPECT_TRUE(m_monitor->m_banner.empty());
    EXPECT_TRUE(m_monitor->m_alertKeywords.empty());
    EXPECT_EQ(m_monitor->m_tree.GetContextMenuId(), 0);
    EXPECT_EQ(m_monitor->m_connection, std::vector<bool>{false});
    // A failed start-up shows no message box, unlike the failed refresh in a later test.
    EXPECT_TRUE(m_monitor->m_messages.empty());
}

struct StartCase {
    const char* name;
    bool bRefreshOnStartUp;
    int savedItems;
    // Expected requests to the server: 0 when the saved tree is kept untouched, 2 when the
    // contents were downloaded.
    size_t downloads;
    // Whether the server's folder "Server" exists afterwards, which means the tree was rebuilt.
    bool bRebuilt;
};

class StartUpTreeTest : public MonitorCoreTest, public ::testing::WithParamInterface<StartCase> {};

// With refresh at start off, a saved tree of more than four items is kept without a
// download; a smaller one is downloaded for but kept; an empty one is rebuilt.
TEST_P(StartUpTreeTest, RefreshAtStartDecidesBetweenSavedTreeAndRebuild) {
    const StartCase& c = GetParam();
    ServeContents(kPage);
    AddSavedTree(c.savedItems);
    m_monitor->m_bRefreshOnStartUp = c.bRefreshOnStartUp;
    m_monitor->m_strBanner = "stored-banner.html";
    EXPECT_TRUE(m_monitor->StartUpContents());
    EXPECT_EQ(Downloads(), c.downloads);
    EXPECT_EQ(Item("Server") != nullptr, c.bRebuilt);
    // In every case, rebuilt or not, the drop folder ends up on the item named "Saved".
    EXPECT_EQ(m_monitor->m_tree.GetDropFolder(), Item("Saved"));
    // The stored banner is navigated only when nothing was downloaded; any download switches to
    // the page's banner.
    EXPECT_EQ(m_monitor->m_banner,
              Lines{c.downloads == 0 ? "stored-banner.html" : "http://banner"});
}

// The name generator turns each case's name into the test suffix, for example
// Cases/StartUpTreeTest.OffWithFourItems/0 becomes .../OffWithFourItems.
INSTANTIATE_TEST_SUITE_P(Cases, StartUpTreeTest,
                         ::testing::Values(StartCase{"OffWithFiveItems", false, 5, 0, false},
                                           StartCase{"OffWithFourItems", false, 4, 2, false},
                                           StartCase{"OffWithEmptyTree", false, 0, 2, true},
                                           StartCase{"OnWithFiveItems", true, 5, 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Calling UpdateContents directly shows that the skip of a large saved tree applies to the first
// call only: the second call downloads even though nothing else changed.
TEST_F(MonitorCoreTest, FirstRunSkipIsDecidedOnceOnly) {
    ServeContents(kPage);
    AddSavedTree(5);
    m_monitor->m_bRefreshOnStartUp = false;
    EXPECT_TRUE(m_monitor->UpdateContents());
    EXPECT_EQ(Downloads(), 0u);
    EXPECT_TRUE(m_monitor->UpdateContents());
    EXPECT_EQ(Downloads(), 2u);
}

// --- The refresh schedule -------------------------------------------------------------------

TEST_F(MonitorCoreTest, TimerStartsTheClockThenRefreshesEveryInterval) {
    ServeContents(kPage);
    m_monitor->m_nRefreshMinutes = 2;
    // A foreign timer id is ignored, so the clock is not started and m_tLastRefresh stays 0.
    m_monitor->OnTimer(7);  // not the window's timer
    EXPECT_EQ(m_monitor->m_tLastRefresh, 0);
    m_monitor->OnTimer(CMonitorCore::kWindowTimerId);
    EXPECT_EQ(m_monitor->m_tLastRefresh, m_monitor->m_now);
    const std::time_t started = m_monitor->m_now;
    // 119 seconds is one short of the 2-minute interval (120 s), so this tick must not refresh.
    m_monitor->m_now += 119;
    m_monitor->OnTimer(CMonitorCore::kWindowTimerId);
    EXPECT_EQ(Downloads(), 0u);
    // At exactly 120 seconds the interval is reached, so this tick refreshes.
    m_monitor->m_now += 1;
    const std::time_t due = m_monitor->m_now;
    // The refresh itself takes time; the schedule counts from the tick that started it.
    m_monitor->m_onMessage = nullptr;
    m_monitor->OnTimer(CMonitorCore::kWindowTimerId);
    EXPECT_EQ(Downloads(), 2u);
    EXPECT_EQ(TreeLines(), (Lines{"Server=1", "Saved=0"}));
    // Because m_tLastRefresh is set from the tick that started the refresh, the next one falls due
    // at due + 120 seconds, however long this refresh took.
    EXPECT_EQ(m_monitor->m_tLastRefresh, due);
    EXPECT_GT(due, started);
}

TEST_F(MonitorCoreTest, NoAutomaticRefreshForZeroOrNegativeIntervals) {
    ServeContents(kPage);
    for (int minutes : {0, -5}) {
        m_monitor->m_nRefreshMinutes = minutes;
        for (int tick = 0; tick < 3; ++tick) {
            m_monitor->OnTimer(CMonitorCore::kWindowTimerId);
            // Each tick is an hour apart, far beyond any positive interval, so only the
            // non-positive interval can explain why nothing is downloaded.
            m_monitor->m_now += 3600;
        }
    }
    EXPECT_EQ(Downloads(), 0u);
    m_monitor->OnUpdate();  // the Update button still works
    EXPECT_EQ(Downloads(), 2u);
    // Neither the ignored ticks nor the manual update start the clock.
    EXPECT_EQ(m_monitor->m_tLastRefresh, 0);
}

TEST_F(MonitorCoreTest, NoRefreshStartsWhileAMessageBoxOfAnotherIsOpen) {
    // A document with a single element fails to parse and makes the refresh show a message box,
    // which runs m_onMessage.
    ServeContents("<?xml?><Single>x</Single>");  // fails with a message box
    m_monitor->m_nRefreshMinutes = 1;
    // Ten minutes past a one-minute interval, so the nested tick would be due if it were not
    // refused.
    m_monitor->m_tLastRefresh = m_monitor->m_now - 600;
    int nested = 0;
    // m_onMessage stands for the message box's event loop, so the tick and the Update press reach
    // the monitor while the outer refresh is still running.
    m_monitor->m_onMessage = [&] {
        // The box's event loop: the timer ticks, the user presses Update.
        ++nested;
        m_monitor->m_now += 600;
        m_monitor->OnTimer(CMonitorCore::kWindowTimerId);
        m_monitor->OnUpdate();
        EXPECT_TRUE(m_monitor->IsRefreshing());
    };
    m_monitor->OnUpdate();
    // The nested Update started no refresh of its own, since it would have failed with a second
    // box and nested would then be 2.
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(Downloads(), 2u);
    EXPECT_FALSE(m_monitor->IsRefreshing());
    // The schedule was not touched by the refused tick.
    EXPECT_EQ(m_monitor->m_tLastRefresh, m_monitor->m_now - 1200);
}

// --- Download errors at the entry points ----------------------------------------------------

// Fails one address with an error that carries no text; the rest goes to the real session.
class TextlessFailure : public InternetSession {
public:
    TextlessFailure(InternetSession& real, std::string url) : m_real(real), m_url(std::move(url)) {}
    std::string Get(const std::string& url) override {
        // Only an exact match of the whole address fails; any other address reaches the wrapped
        // session.
        if (url == m_url)
            throw DownloadError("");
        return m_real.Get(url);
    }

private:
    InternetSession& m_real;
    std::string m_url;
};

// A root folder of one sub-level whose item list is loaded from loadUrl; the name and address
// fields of each item are read from the tags <n> and <u>.
std::string ListFolder(const std::string& loadUrl) {
    return "<RootFolder><Name>List</Name><SubLevels>1</SubLevels><LoadURL>" + loadUrl +
           "</LoadURL><ItemName>n</ItemName><ItemURL>u</ItemURL><Default>d</Default></RootFolder>";
}

TEST_F(MonitorCoreTest, DownloadErrorOfARebuildIsShownWithItsOwnText) {
    ServeContents(ContentsPage(ListFolder("http://127.0.0.1:1/list")));
    m_monitor->m_tree.InsertItem("Saved", 0, 0);
    // The box belongs to the failed refresh: no other may start while it is open.
    m_monitor->m_onMessage = [&] { EXPECT_TRUE(m_monitor->IsRefreshing()); };
    m_monitor->OnUpdate();
    ASSERT_EQ(m_monitor->m_messages.size(), 1u);
    EXPECT_FALSE(m_monitor->m_messages[0].text.empty());
    EXPECT_NE(m_monitor->m_messages[0].text, "Internal application error.");
    EXPECT_EQ(m_monitor->m_messages[0].caption, "Sentinex");
    EXPECT_EQ(m_monitor->m_messages[0].icon, MessageIcon::Error);
    // The folder whose list failed keeps its top-level item, and the user's folder follows it.
    EXPECT_EQ(TreeLines(), (Lines{"List=1", "Saved=0"}));
    EXPECT_FALSE(m_monitor->IsRefreshing());
}

TEST_F(MonitorCoreTest, DownloadErrorWithoutTextIsAnInternalError) {
    TextlessFailure session(InternetSession::Shared(), Url("/list"));
    // The monitor's downloads go through the shared session, so only the list address fails while
    // the contents page is still served.
    InternetSession::SetShared(&session);
    ServeContents(ContentsPage("<Default>http://default</Default>" + ListFolder(Url("/list"))));
    // At start-up the error is shown and the start-up carries on.
    EXPECT_TRUE(m_monitor->StartUpContents());
    // Reset right after the only call that needs the failing session, before the assertions.
    InternetSession::SetShared(nullptr);
    // A download error with empty text is reported with this fixed text instead.
    EXPECT_EQ(m_monitor->MessageTexts(), Lines{"Internal application error."});
    EXPECT_EQ(m_monitor->m_tree.GetContextMenuId(), 151);
    EXPECT_EQ(m_monitor->m_content, Lines{"http://default"});
}

// --- The settings dialog's aftermath ---------------------------------------------------------

const std::string kAlertPage = ContentsPage(
    "<RootFolder><Name>Adv</Name><SubLevels>2</SubLevels><FilterItem>Yes</FilterItem>"
    "<LoadURL>/records</LoadURL><ItemRoot>A</ItemRoot><Default>d</Default><ItemName>T</ItemName>"
    "<GroupBy>P</GroupBy><TemplateURL>/template</TemplateURL></RootFolder>");

class SettingsAftermathTest : public MonitorCoreTest {
protected:
    void SetUp() override {
        MonitorCoreTest::SetUp();
        std::string page = kAlertPage;
        // Both replaced strings have exactly the length of the search text ("/records" is 8
        // characters, "/template" 9), so each relative address becomes a full address on the test
        // server.
        page.replace(page.find("/records"), 8, Url("/records"));
        page.replace(page.find("/template"), 9, Url("/template"));
        ServeContents(page);
        // Two records grouped by <P> into folders Linux and BSD, with items named from <T>.
        Serve("/records",
              "<?xml?><L><A><P>Linux</P><T>kernel</T></A><A><P>BSD</P><T>beta ssh</T>"
              "</A></L>");
        Serve("/template", "%T%");
    }

    CMonitorCore::SettingsChoice Choice(bool bExclusionsChanged) const {
        CMonitorCore::SettingsChoice choice;
        choice.bRefreshOnStartUp = false;
        choice.nRefreshMinutes = 15;
        // 0 and 5 differ from each other and from what a yes/no switch would hold, so the test can
        // see ApplySettings copy each field as it is.
        choice.bAlertSound = 0;
        choice.bAlertFlash = 5;
        choice.bExclusionsChanged = bExclusionsChanged;
        return choice;
    }
};

TEST_F(SettingsAftermathTest, NewAlertKeywordsRenewTheMarksButNotTheVersionNotice) {
    m_monitor->m_alertKeywords = {"kernel"};
    // The first build marks "kernel" as the alert, and the Notice item is added only afterwards.
    ASSERT_TRUE(m_monitor->UpdateContents() && m_monitor->RefreshTree(false));
    m_monitor->m_hVersionItem = m_monitor->m_tree.InsertItem("Notice", 2, 2);
    m_monitor->m_alertKeywords = {"SSH"};  // as the dialog typed it
    m_monitor->ApplySettings(Choice(false));
    EXPECT_EQ(m_monitor->m_alertKeywords, Lines{"ssh"});
    // Re-marking swaps the alert from the kernel item to the "beta ssh" item and updates the
    // folders to match, while Notice keeps its image 2.
    EXPECT_EQ(TreeLines(), (Lines{"Adv=2", "Adv|Linux=1", "Adv|Linux|kernel=1", "Adv|BSD=2",
                                  "Adv|BSD|beta ssh=2", "Saved=0", "Notice=2"}));
    EXPECT_FALSE(m_monitor->m_bRefreshOnStartUp);
    EXPECT_EQ(m_monitor->m_nRefreshMinutes, 15);
    EXPECT_EQ(m_monitor->m_bAlertSound, 0);
    EXPECT_EQ(m_monitor->m_bAlertFlash, 5);
    // Still the count from the first build: renewing the marks downloaded nothing.
    EXPECT_EQ(Downloads(), 4u);  // no rebuild without a change of the exclusions
}

TEST_F(SettingsAftermathTest, ChangedExclusionsRebuildAfterAFirstDownload) {
    m_monitor->m_excludeKeywords = {"Beta"};
    // No download has happened yet, so ApplySettings has to download the contents before the
    // rebuild can drop the excluded "beta ssh".
    m_monitor->ApplySettings(Choice(true));
    EXPECT_EQ(TreeLines(),
              (Lines{"Adv=1", "Adv|Linux=1", "Adv|Linux|kernel=1", "Adv|BSD=0", "Saved=0"}));
    // With no alert keywords set, this rebuild sounds no alarm.
    EXPECT_EQ(m_monitor->m_sounds, 0);
}

// --- Alert notifications --------------------------------------------------------------------

// A refresh that begins an alert episode tells the desktop once, naming the first alert item,
// when the user wants to see alerts outside the window (the flashing choice).
TEST_F(SettingsAftermathTest, ARefreshThatBeginsAnAlertEpisodeNotifiesOnce) {
    m_monitor->m_alertKeywords = {"kernel", "ssh"};
    m_monitor->m_bAlertFlash = 1;
    m_monitor->OnUpdate();
    ASSERT_EQ(m_monitor->m_notices.size(), 1u);
    const CMonitorCore::AlertNotice& notice = m_monitor->m_notices[0];
    EXPECT_EQ(notice.name, "kernel");
    // The key is the item's path, a TAB and its name; FindAlertItem resolves it back to the item.
    EXPECT_EQ(notice.key, "Adv|Linux|kernel\tkernel");
    // Two items match ("kernel" and "beta ssh" through "ssh"); the folders made alerts by them are
    // not counted.
    EXPECT_EQ(notice.nAlerts, 2);  // the items, not the folders they make alerts
    EXPECT_EQ(m_monitor->FindAlertItem(notice.key), Item("Adv|Linux|kernel"));

    m_monitor->OnUpdate();  // the same episode
    EXPECT_EQ(m_monitor->m_notices.size(), 1u);

    // Both read: the episode ends. A new alert begins the next one.
    for (const char* path : {"Adv|Linux|kernel", "Adv|BSD|beta ssh"}) {
        m_monitor->m_tree.SelectItem(Item(path));
        // Selecting the item and reporting the end of its download is what marks it read.
        m_monitor->OnDownloadComplete();
    }
    EXPECT_FALSE(m_monitor->m_bAlertPending);
    Serve("/records",
          "<?xml?><L><A><P>Linux</P><T>kernel</T></A><A><P>BSD</P><T>beta ssh</T>"
          "</A><A><P>BSD</P><T>ssh agent</T></A></L>");
    m_monitor->OnUpdate();
    ASSERT_EQ(m_monitor->m_notices.size(), 2u);
    EXPECT_EQ(m_monitor->m_notices[1].name, "ssh agent");
    // Only the new record counts, because the two earlier alerts were read.
    EXPECT_EQ(m_monitor->m_notices[1].nAlerts, 1);

    m_monitor->m_tree.DeleteItem(Item("Adv|BSD|ssh agent"));
    // Once the item is deleted, its key no longer resolves to any item.
    EXPECT_EQ(m_monitor->FindAlertItem(m_monitor->m_notices[1].key), nullptr);
}

TEST_F(SettingsAftermathTest, NoNotificationWithoutFlashing) {
    m_monitor->m_alertKeywords = {"kernel"};
    m_monitor->m_bAlertFlash = 0;
    m_monitor->OnUpdate();
    // The alert is still pending; only the desktop notice is left out.
    EXPECT_TRUE(m_monitor->m_bAlertPending);
    EXPECT_TRUE(m_monitor->m_notices.empty());
}

// --- Tray, test button and alarms -----------------------------------------------------------

TEST_F(MonitorCoreTest, HiddenWindowFlashesTheTrayWhileAnAlertIsPending) {
    CItemTree& tree = m_monitor->m_tree;
    HTREEITEM alert = tree.InsertItem("Alert", StatusAlert, StatusAlert);
    // While the window is shown, a tick neither flashes the tray nor marks an alert as pending.
    m_monitor->OnTimer(CMonitorCore::kWindowTimerId);  // visible: nothing
    EXPECT_FALSE(m_monitor->m_bAlertPending);
    m_monitor->m_bShown = false;
    for (int tick = 0; tick < 3; ++tick)
        m_monitor->OnTimer(CMonitorCore::kWindowTimerId);
    // Each hidden tick toggles the tray icon, starting with the alert icon.
    EXPECT_EQ(m_monitor->m_trayIcons, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(m_monitor->m_bAlertPending);
    m_monitor->DisableAlarms();
    m_monitor->OnTimer(CMonitorCore::kWindowTimerId);
    EXPECT_EQ(m_monitor->m_trayIcons.size(), 3u);  // the icon keeps what it shows
    // DisableAlarms also switches the alert sound off.
    EXPECT_EQ(m_monitor->m_bAlertSound, 0);
    tree.SetItemStatus(alert, 0, 0, false, 0);
    m_monitor->OnTimer(CMonitorCore::kWindowTimerId);
    // Once no alert item is left, the next tick clears the pending flag.
    EXPECT_FALSE(m_monitor->m_bAlertPending);
}

TEST_F(MonitorCoreTest, TestButtonAlternatesOfflineAndOnline) {
    for (int press = 0; press < 3; ++press)
        m_monitor->OnTest();
    // The first press reports offline, and each later press reports the opposite state.
    EXPECT_EQ(m_monitor->m_connection, (std::vector<bool>{false, true, false}));
}

}  // namespace
