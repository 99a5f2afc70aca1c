/*
 * Tests how CMonitorSettings persists its fields in the "Settings" profile section:
 * PersistSettings(false) loads them and PersistSettings(true) saves them. The tests run inside the
 * ProfileHomeTest fixture and check results with the Profile.h read and write helpers.
 * RecordingSettings replaces the two window queries with plain fields, so a test sets the iconic
 * state and the screen rectangle without any window. A RunInChild call checks that a separate
 * process, started as the program's next run, reads back every value; the test expects it to
 * return 0 when all fields match.
 */
#include "app/MonitorSettings.h"

#include "platform/Profile.h"
#include "support/ChildProcess.h"
#include "support/ProfileHome.h"

namespace {

// The window geometry as a test sets it.
class RecordingSettings : public CMonitorSettings {
public:
    // Defaults for each test: not iconic, with a screen rectangle of {10, 20, 810, 620} that a
    // save of a normal window records.
    bool m_bIconic = false;
    Rect m_rcScreen{10, 20, 810, 620};

protected:
    bool IsWindowIconic() const override { return m_bIconic; }
    Rect GetWindowRectangle() const override { return m_rcScreen; }
};

using MonitorSettingsTest = ProfileHomeTest;

// A load from an empty store overwrites values set beforehand: AlertFlash goes from 0 to 1 and the
// banner from "left over" to "".
TEST_F(MonitorSettingsTest, EmptyStoreGivesTheDefaults) {
    RecordingSettings settings;
    settings.m_bAlertFlash = 0;
    settings.m_strBanner = "left over";
    settings.PersistSettings(false);
    EXPECT_FALSE(settings.m_bMinimized);
    EXPECT_EQ(settings.m_bAlertFlash, 1);
    EXPECT_EQ(settings.m_bAlertSound, 1);
    EXPECT_TRUE(settings.m_bRefreshOnStartUp);
    EXPECT_EQ(settings.m_nRefreshMinutes, 60);
    EXPECT_EQ(settings.m_rcWindow, Rect{});
    EXPECT_EQ(settings.m_nSplitterX, 0);
    EXPECT_EQ(settings.m_strDefault, "SnxWelcome.html");
    EXPECT_EQ(settings.m_strBanner, "");
    EXPECT_EQ(settings.m_strSavedDefault, "");
    EXPECT_EQ(settings.m_strAlertFolder, "");
}

// The entry list is compared exactly, so changing the order in which PersistSettings writes its
// keys breaks this test.
TEST_F(MonitorSettingsTest, SavesEveryKeyInOrderForAnotherProcess) {
    RecordingSettings settings;
    settings.m_bMinimized = true;
    settings.m_bAlertFlash = 0;
    settings.m_bRefreshOnStartUp = false;
    settings.m_nRefreshMinutes = 15;
    settings.m_nSplitterX = 240;
    settings.m_strDefault = "http://localhost/start.html";
    settings.m_strBanner = "banner.html";
    // An embedded tab must survive the round trip unchanged.
    settings.m_strSavedDefault = "saved\tdata";
    settings.m_strAlertFolder = "Advisories";
    settings.PersistSettings(true);

    EXPECT_EQ(
        GetProfileEntries("Settings"),
        (std::vector<std::string>{"Top", "Bottom", "Left", "Right", "SplitterX", "Minimized",
                                  "AlertFlash", "AlertSound", "RefreshOnStartUp", "RefreshMinutes",
                                  "Default", "Banner", "SavedDefault", "AlertFolder"}));
    // Saving a normal window also copies its screen rectangle into m_rcWindow.
    EXPECT_EQ(settings.m_rcWindow, settings.m_rcScreen);
    // A second process, as the next start of the program, reads everything back.
    EXPECT_EQ(RunInChild([&] {
                  // A fresh object in the child starts from constructor defaults, so every match
                  // proves the value was stored.
                  RecordingSettings next;
                  next.PersistSettings(false);
                  return next.m_bMinimized && next.m_bAlertFlash == 0 && next.m_bAlertSound == 1 &&
                         !next.m_bRefreshOnStartUp && next.m_nRefreshMinutes == 15 &&
                         next.m_rcWindow == settings.m_rcScreen && next.m_nSplitterX == 240 &&
                         next.m_strDefault == settings.m_strDefault &&
                         next.m_strBanner == "banner.html" &&
                         next.m_strSavedDefault == "saved\tdata" &&
                         next.m_strAlertFolder == "Advisories";
              }),
              0);
}

// After a stored 5 is loaded and saved again, Minimized and RefreshOnStartUp are written back as
// 1, while AlertFlash and AlertSound keep 5.
TEST_F(MonitorSettingsTest, FlagsAreNormalisedOrKeptAsStored) {
    for (const char* key : {"Minimized", "AlertFlash", "AlertSound", "RefreshOnStartUp"})
        WriteProfileInt("Settings", key, 5);
    RecordingSettings settings;
    settings.PersistSettings(false);
    settings.PersistSettings(true);
    EXPECT_EQ(GetProfileInt("Settings", "Minimized", -1), 1);
    EXPECT_EQ(GetProfileInt("Settings", "AlertFlash", -1), 5);
    EXPECT_EQ(GetProfileInt("Settings", "AlertSound", -1), 5);
    EXPECT_EQ(GetProfileInt("Settings", "RefreshOnStartUp", -1), 1);
}

TEST_F(MonitorSettingsTest, WindowRectangleFollowsTheWindowState) {
    // Stored rectangle {1, 2, 3, 4} versus restore rectangle {100, 100, 500, 400}: the expected
    // value shows which source a save uses in each window state.
    const Rect stored{1, 2, 3, 4};
    const Rect restore{100, 100, 500, 400};
    const struct {
        bool bIconic;
        bool bMaximized;
        Rect expected;
    } cases[] = {
        {false, false, Rect{10, 20, 810, 620}},  // the window's own rectangle, hidden or not
        {false, true, restore},                  // the size from before the maximize
        {true, false, stored},                   // iconic: the stored rectangle stays
        {true, true, stored},
    };
    for (const auto& c : cases) {
        // The stored rectangle is rewritten on every pass because the previous pass's save may
        // have replaced it.
        WriteProfileInt("Settings", "Left", stored.left);
        WriteProfileInt("Settings", "Top", stored.top);
        WriteProfileInt("Settings", "Right", stored.right);
        WriteProfileInt("Settings", "Bottom", stored.bottom);
        RecordingSettings settings;
        settings.m_bIconic = c.bIconic;
        settings.m_bMaximized = c.bMaximized;
        settings.m_rcRestore = restore;
        settings.PersistSettings(true);
        RecordingSettings next;
        next.PersistSettings(false);
        EXPECT_EQ(next.m_rcWindow, c.expected) << c.bIconic << c.bMaximized;
    }
}

TEST_F(MonitorSettingsTest, ServerTextsLongerThanTheCapAreNotKept) {
    // TakeServerText accepts a length up to and including the cap. Anything longer returns false
    // and leaves the member as it was ("before", 6 characters). The 1 MiB case checks a far larger
    // input.
    const size_t cap = CMonitorSettings::kMaxServerTextLength;
    for (const size_t length : {cap, cap + 1, size_t{1} << 20}) {
        std::string member = "before";
        EXPECT_EQ(CMonitorSettings::TakeServerText(member, std::string(length, 'x')),
                  length <= cap);
        EXPECT_EQ(member.size(), length <= cap ? length : 6u);
    }

    // A text that is too long is not saved over the one saved before.
    RecordingSettings settings;
    settings.m_strAlertFolder = "Advisories";
    // A banner of exactly the cap length is saved, while the overlong AlertFolder below is not
    // written, so the stored "Advisories" remains.
    settings.m_strBanner = std::string(cap, 'b');
    settings.PersistSettings(true);
    settings.m_strAlertFolder = std::string(cap + 1, 'a');
    settings.PersistSettings(true);
    EXPECT_EQ(GetProfileString("Settings", "AlertFolder"), "Advisories");
    EXPECT_TRUE(GetProfileString("Settings", "Banner") == std::string(cap, 'b'));

    // One stored by an earlier version reads as the default.
    WriteProfileString("Settings", "Default", std::string(cap + 1, 'd'));
    WriteProfileString("Settings", "Banner", std::string(cap + 1, 'b'));
    RecordingSettings next;
    next.PersistSettings(false);
    EXPECT_EQ(next.m_strDefault, "SnxWelcome.html");
    EXPECT_EQ(next.m_strBanner, "");
    EXPECT_EQ(next.m_strAlertFolder, "Advisories");
}

}  // namespace
