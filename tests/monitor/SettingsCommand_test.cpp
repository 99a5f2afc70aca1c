/*
 * Tests for RunSettingsCommand. The command copies the monitor's values into a SettingsValues,
 * passes it to a dialog callback, and then applies whatever the callback left in it. The fixture
 * serves a contents page with one address folder, "Server", whose list is empty, so a rebuild
 * gives "Server=1" and then the Saved folder. Run copies the values before the edit is made, so a
 * test can check what was handed over as well as what was applied. The startup option is read back
 * from the shortcut file on disk.
 */
#include "monitor/SettingsCommand.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/ApplicationKeys.h"
#include "platform/StartupShortcut.h"
#include "support/MonitorFixture.h"

namespace {

using Lines = std::vector<std::string>;

class SettingsCommandTest : public MonitorTest {
protected:
    void SetUp() override {
        MonitorTest::SetUp();
        // A rebuild requests "/server", so any request recorded by the server shows that the tree
        // was rebuilt.
        ServeContents(ContentsPage(AddressFolder("Server", Url("/server"))));
        Serve("/server", "<?xml?><L></L>");
    }

    // Runs the command with a dialog that records what it was given and then makes `edit`.
    void Run(const std::function<void(SettingsValues&)>& edit) {
        RunSettingsCommand(*m_monitor, [&](SettingsValues& values) {
            // The copy is taken before `edit` runs, so m_given holds what the command handed over
            // and not what the dialog returned. The keyword pointers are copied as pointers.
            m_given = values;
            edit(values);
        });
    }

    SettingsValues m_given;
};

TEST_F(SettingsCommandTest, HandsOverTheWindowsValuesAndAppliesTheDialogsChoice) {
    m_monitor->m_nRefreshMinutes = 42;
    m_monitor->m_bAlertSound = 0;
    // A flash value of 3 is checked below to arrive as 3 unchanged.
    m_monitor->m_bAlertFlash = 3;
    m_monitor->m_bRefreshOnStartUp = false;
    Run([](SettingsValues& values) {
        *values.m_pAlertKeywords = {"Linux", "BSD"};
        values.m_nRefreshMinutes = 0;
        values.m_bRefreshOnStartUp = 1;
        values.m_bAlertSound = 1;
        values.m_bStartOnLogon = 1;
        // Only the alerts are flagged as changed, so the settings are applied without any server
        // request.
        values.m_bAlertsChanged = true;
    });
    EXPECT_EQ(m_given.m_nRefreshMinutes, 42);
    EXPECT_EQ(m_given.m_bAlertSound, 0);
    EXPECT_EQ(m_given.m_bAlertFlash, 3);
    EXPECT_EQ(m_given.m_bRefreshOnStartUp, 0);
    // No shortcut exists before the first run, so the option is handed over as off.
    EXPECT_EQ(m_given.m_bStartOnLogon, 0);
    EXPECT_EQ(m_given.m_pAlertKeywords, &m_monitor->m_alertKeywords);
    EXPECT_EQ(m_given.m_pExcludeKeywords, &m_monitor->m_excludeKeywords);

    EXPECT_EQ(m_monitor->m_nRefreshMinutes, 0);
    EXPECT_TRUE(m_monitor->m_bRefreshOnStartUp);
    EXPECT_EQ(m_monitor->m_bAlertSound, 1);
    // Keywords written through the pointer land in the monitor's own list, in lower case.
    EXPECT_EQ(m_monitor->m_alertKeywords, (Lines{"linux", "bsd"}));
    EXPECT_TRUE(HasStartupShortcut());
    EXPECT_TRUE(m_monitor->m_messages.empty());
    EXPECT_TRUE(m_server.Requests().empty());  // only the alerts changed: no rebuild

    // A second run with no edit reads the option back as on, because the first run created the
    // shortcut.
    Run([](SettingsValues&) {});
    EXPECT_EQ(m_given.m_bStartOnLogon, 1);
    EXPECT_TRUE(HasStartupShortcut());
}

TEST_F(SettingsCommandTest, ChangedExclusionsRebuildTheTree) {
    Run([](SettingsValues& values) {
        *values.m_pExcludeKeywords = {"Beta"};
        values.m_bExclusionsChanged = true;
        values.m_bAlertsChanged = true;
    });
    EXPECT_EQ(m_monitor->m_excludeKeywords, Lines{"beta"});
    EXPECT_FALSE(m_server.Requests().empty());
    EXPECT_EQ(TreeLines(), (Lines{"Server=1", "Saved=0"}));
}

TEST_F(SettingsCommandTest, WithoutAHomeTheOptionCannotBeSetButTheRestIsApplied) {
    // With both variables unset the shortcut has no place to go, so setting the option fails with
    // one message.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    Run([](SettingsValues& values) { values.m_nRefreshMinutes = 5; });
    EXPECT_EQ(m_given.m_bStartOnLogon, 0);
    ASSERT_EQ(m_monitor->m_messages.size(), 1u);
    EXPECT_EQ(m_monitor->m_messages[0].text, "Unable to set startup option");
    EXPECT_EQ(m_monitor->m_messages[0].caption, "Sentinex");
    EXPECT_EQ(m_monitor->m_messages[0].icon, MessageIcon::None);
    EXPECT_EQ(m_monitor->m_nRefreshMinutes, 5);
}

// The entry starts the executable that runs now, and with the address it was started with.
TEST_F(SettingsCommandTest, TheAutostartEntryStartsTheRunningProgramWithItsAddress) {
    // The path of the test binary that is running, which the Exec line must name.
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    const struct {
        std::string url;
        std::string exec;
    } cases[] = {
        {kDefaultContentsUrl, program},
        {Url("/data.html"), program + " /test " + Url("/data.html")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Removing the shortcut first makes each case write a fresh entry.
        std::filesystem::remove(StartupShortcutPath());
        m_monitor->m_strContentsUrl = c.url;
        Run([](SettingsValues& values) { values.m_bStartOnLogon = 1; });
        EXPECT_NE(ReadFile(StartupShortcutPath()).find("\nExec=" + c.exec + "\n"),
                  std::string::npos)
            << ReadFile(StartupShortcutPath());
        // The entry's working directory is the home directory.
        EXPECT_NE(ReadFile(StartupShortcutPath()).find("\nPath=" + Home().string() + "\n"),
                  std::string::npos);
    }
}

}  // namespace
