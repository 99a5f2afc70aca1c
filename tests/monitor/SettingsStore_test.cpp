// How the controller meets its settings store: the texts it takes from the server, and the
// problems of the store, which the user is told in a message box.
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/Profile.h"
#include "platform/RegistryStore.h"
#include "support/ChildProcess.h"
#include "support/MonitorFixture.h"
#include "support/SettingsFiles.h"

namespace {

namespace fs = std::filesystem;

using SettingsStoreTest = MonitorTest;

// A server text longer than kMaxServerTextLength is ignored and the earlier value stays. A text of
// exactly the cap is taken. With a cap of N, N+1 'x' characters are dropped and N 'f' characters
// are kept.
TEST_F(SettingsStoreTest, ServerTextsLongerThanTheCapKeepTheOnesBefore) {
    const size_t cap = CMonitorSettings::kMaxServerTextLength;
    const std::string fits(cap, 'f');
    const std::string tooLong(cap + 1, 'x');
    ServeContents(ContentsPage("<Default>" + tooLong + "</Default><Banner>" + fits +
                               "</Banner><SavedDefault>" + tooLong + "</SavedDefault>" +
                               AddressFolder("Server", "http://server")));
    m_monitor->m_strDefault = "default.html";
    m_monitor->m_strSavedDefault = "saved.html";
    // Saving before the update puts the old texts in the store, so the save after the update shows
    // whether they were replaced.
    m_monitor->PersistSettings(true);
    m_monitor->OnUpdate();
    ASSERT_NE(Item("Server"), nullptr);
    // Compared as booleans: a failure must not print the long texts.
    EXPECT_TRUE(m_monitor->m_strDefault == "default.html");
    EXPECT_TRUE(m_monitor->m_strBanner == fits);
    EXPECT_TRUE(m_monitor->m_strSavedDefault == "saved.html");
    // The Saved folder's data follows the saved default, so the rejected text does not reach it
    // either.
    EXPECT_TRUE(m_monitor->m_tree.GetItemDataText(Item("Saved")) == "saved.html");
    m_monitor->PersistSettings(true);
    EXPECT_TRUE(GetProfileString("Settings", "Default") == "default.html");
    EXPECT_TRUE(GetProfileString("Settings", "Banner") == fits);
    EXPECT_TRUE(GetProfileString("Settings", "SavedDefault") == "saved.html");
    EXPECT_TRUE(m_monitor->m_messages.empty());
}

TEST_F(SettingsStoreTest, DamagedSettingsAreToldOnceAndTheRestKept) {
    // The hive is written by hand here, so its directory has to exist first.
    fs::create_directories(registry::HivePath().parent_path());
    const std::string key = "[HKEY_CURRENT_USER\\Software\\Corvane.Net\\Sentinex\\";
    const std::string damaged = "REGEDIT4\n" + key + "Settings]\n" +
                                "\"RefreshMinutes\"=dword:0000000f\n"
                                "\"Top\"=dword:banana\n"
                                "\"Banner\"=-\n"
                                "\"Default\"=\"start.html\"\n" +
                                key + "AlertList]\n" +
                                "\"ItemCount\"=dword:00000001\n"
                                "\"Item0\"=hex(1):01,4c,69,6e,75,78,00\n";
    WriteFile(registry::HivePath(), damaged);

    // Loading (false) finds the bad line, keeps the readable settings, copies the file aside and
    // shows one warning.
    m_monitor->PersistSettings(false);
    EXPECT_EQ(m_monitor->m_nRefreshMinutes, 15);
    EXPECT_EQ(m_monitor->m_strDefault, "start.html");
    EXPECT_EQ(GetProfileInt("AlertList", "ItemCount", 0), 1);
    const auto aside = SetAsideFiles();
    ASSERT_EQ(aside.size(), 1u);
    // The copy set aside matches the damaged file byte for byte.
    EXPECT_EQ(ReadFile(aside[0]), damaged);
    ASSERT_EQ(m_monitor->m_messages.size(), 1u);
    const RecordingMonitor::Message& told = m_monitor->m_messages[0];
    EXPECT_EQ(told.caption, "Sentinex");
    EXPECT_EQ(told.icon, MessageIcon::Warning);
    EXPECT_EQ(told.text, "The settings file " + registry::HivePath().string() +
                             " had lines that could not be read (line 4: bad value data). They "
                             "were left out and all other settings kept. The file as it was is "
                             "saved as " +
                             aside[0].string() + ".");

    // Loading again and then saving add no second message, so the warning is shown once.
    m_monitor->PersistSettings(false);
    m_monitor->PersistSettings(true);
    EXPECT_EQ(m_monitor->m_messages.size(), 1u);
}

TEST_F(SettingsStoreTest, SettingsThatCannotBeSavedAreTold) {
    // An initial save creates the hive, and its size becomes the file size limit.
    m_monitor->PersistSettings(true);
    const std::string before = ReadFile(registry::HivePath());
    // No file may grow, as on a full disk.
    EXPECT_EQ(RunInChild([&] {
                  ::signal(SIGXFSZ, SIG_IGN);
                  // The limit equals the current size, so a longer save cannot be written.
                  // Ignoring SIGXFSZ turns the failed write into an error instead of ending the
                  // process. Running in a child keeps the limit out of the test process.
                  const rlimit limit{before.size(), before.size()};
                  ::setrlimit(RLIMIT_FSIZE, &limit);
                  // A longer banner makes the saved file bigger than the limit.
                  m_monitor->m_strBanner = "a banner that makes the file longer";
                  m_monitor->PersistSettings(true);
                  const auto& told = m_monitor->m_messages;
                  // The child checks for exactly one warning that names the hive file and the
                  // error text.
                  return told.size() == 1 && told[0].icon == MessageIcon::Warning &&
                         told[0].text == "The settings could not be saved to " +
                                             registry::HivePath().string() +
                                             " (File too large). The settings saved before "
                                             "are kept.";
              }),
              0);
    // The failed save left the hive exactly as it was.
    EXPECT_EQ(ReadFile(registry::HivePath()), before);
}

}  // namespace
