// Loads the built libRegvault.so as an installer does and calls its two exports.
#include <dlfcn.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdint>
#include <string>

#include "app/MonitorSettings.h"
#include "app/PersistentCheckList.h"
#include "platform/Profile.h"
#include "platform/RegistryStore.h"
#include "support/ChildProcess.h"
#include "support/SettingsFiles.h"
#include "support/ProfileHome.h"

namespace {

using Export = int32_t (*)(int32_t, int32_t, int32_t, int32_t, int32_t);

// The key the program's profile sections live under; the tests read WriteProfileString's sections
// back from here.
const std::string kLive = "Software\\Corvane.net\\Sentinex";
// Where SaveReg puts its copy and RestoreReg reads it back from.
const std::string kBackup = "Software\\Corvane.net\\Sentinex1.2";

// Fixed window state, so PersistSettings writes the same placement values on every run without a
// real window.
class Settings : public CMonitorSettings {
protected:
    bool IsWindowIconic() const override { return false; }
    Rect GetWindowRectangle() const override { return {10, 20, 810, 620}; }
};

// A copy of a key as it is now, or nothing.
std::optional<registry::RegistryKey> Key(const std::string& path) {
    // The result is a copy because key points into hive, which goes out of scope when this
    // function returns.
    const auto hive = registry::ReadHive();
    const registry::RegistryKey* key = hive->Find(*registry::SplitKeyPath(path));
    return key ? std::optional<registry::RegistryKey>(*key) : std::nullopt;
}

void SetValue(const std::string& path, const std::string& name, registry::RegistryValue value) {
    // Creates any missing keys along the path and sets the value within a single UpdateHive call.
    registry::UpdateHive([&](registry::RegistryHive& hive) {
        hive.Create(*registry::SplitKeyPath(path)).SetValue(name, std::move(value));
    });
}

class RegvaultTest : public ProfileHomeTest {
protected:
    static void SetUpTestSuite() {
        // RTLD_NOW resolves every symbol at load, so a library with an unresolved reference fails
        // here rather than during a test. RTLD_LOCAL keeps its symbols out of the global
        // namespace.
        s_library = dlopen(REGVAULT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(s_library, nullptr) << dlerror();
        s_save = reinterpret_cast<Export>(dlsym(s_library, "SaveReg"));
        s_restore = reinterpret_cast<Export>(dlsym(s_library, "RestoreReg"));
    }
    static void TearDownTestSuite() {
        if (s_library)
            dlclose(s_library);
    }
    void SetUp() override {
        ProfileHomeTest::SetUp();
        // dlsym gives null for a missing export. Checking here fails each test cleanly instead of
        // calling through a null pointer.
        ASSERT_NE(s_save, nullptr);
        ASSERT_NE(s_restore, nullptr);
    }

    // What the program writes: the settings, both keyword lists, and things around them that
    // the copy must leave alone.
    static void WriteProgramSections() {
        Settings settings;
        settings.m_nRefreshMinutes = 15;
        settings.m_strBanner = "banner.html";
        settings.PersistSettings(true);
        // Each list gets one checked item, one indeterminate item whose text holds bytes above
        // 0x7F and a tab, and one plain item. The copy must therefore carry check states and raw
        // bytes.
        for (const char* section : {"AlertList", "ExcludeList"}) {
            PersistentCheckList list;
            list.m_strSection = section;
            list.SetCheck(list.AddString("Linux"), PersistentCheckList::Checked);
            list.SetCheck(list.AddString("Gr\xfc\xdf\tWindows"),
                          PersistentCheckList::Indeterminate);
            list.AddString("BSD");
            list.PersistItems(true);
        }
        // These are a section outside the three, a subkey below Settings and a value on the live
        // key itself. The backup may hold none of them, which the checks below confirm.
        WriteProfileInt("Other", "Value", 1);
        WriteProfileInt("Settings\\Nested", "Value", 1);
        SetValue(kLive, "Version", registry::StringValue("1.2"));
    }

    static Export s_save;
    static Export s_restore;

private:
    static void* s_library;
};

void* RegvaultTest::s_library = nullptr;
Export RegvaultTest::s_save = nullptr;
Export RegvaultTest::s_restore = nullptr;

TEST_F(RegvaultTest, BacksUpAndRestoresTheProgramSections) {
    WriteProgramSections();
    ASSERT_EQ(s_save(0, 1, -1, 0x7FFFFFFF, 42), 1);  // the arguments mean nothing

    for (const char* section : {"AlertList", "ExcludeList", "Settings"}) {
        const auto live = Key(kLive + "\\" + section);
        const auto backup = Key(kBackup + "\\" + section);
        ASSERT_TRUE(backup) << section;
        EXPECT_EQ(backup->Values(), live->Values()) << section;  // names, types and bytes
        // Settings\Nested is not carried into the backup.
        EXPECT_TRUE(backup->Subkeys().empty()) << section;
    }
    const auto backup = Key(kBackup);
    EXPECT_TRUE(backup->Values().empty());
    // Only the three sections; Other is left out as well.
    EXPECT_EQ(backup->Subkeys().size(), 3u);

    // Between the two calls the program changes one value and adds another.
    WriteProfileInt("Settings", "RefreshMinutes", 99);
    WriteProfileString("AlertList", "Added", "kept");
    ASSERT_EQ(s_restore(0, 0, 0, 0, 0), 1);

    Settings restored;
    restored.PersistSettings(false);
    EXPECT_EQ(restored.m_nRefreshMinutes, 15);
    EXPECT_EQ(restored.m_strBanner, "banner.html");
    EXPECT_EQ(GetProfileString("AlertList", "Added"), "kept");
    EXPECT_EQ(GetCheckedItems("ExcludeList"), std::vector<std::string>{"Linux"});
    PersistentCheckList list;
    list.m_strSection = "AlertList";
    list.PersistItems(false);
    ASSERT_EQ(list.GetCount(), 3);
    // The bytes above 0x7F and the tab come back unchanged, as does the indeterminate state.
    EXPECT_EQ(list.GetText(1), "Gr\xfc\xdf\tWindows");
    EXPECT_EQ(list.GetCheck(1), PersistentCheckList::Indeterminate);
}

// Three scenarios run one after another in the same profile home.
TEST_F(RegvaultTest, MissingKeysGiveTheirResults) {
    // No store at all: nothing to save, nothing is created.
    EXPECT_EQ(s_save(0, 0, 0, 0, 0), 1);
    EXPECT_FALSE(std::filesystem::exists(registry::HivePath()));

    // No keyword list yet: an empty backup key and a failure.
    Settings().PersistSettings(true);
    // Only Settings exists, so the keyword lists are missing. The backup key is created but gets
    // no subkey, not even Settings, so a missing section ends the save.
    EXPECT_EQ(s_save(0, 0, 0, 0, 0), 0);
    const auto backup = Key(kBackup);
    ASSERT_TRUE(backup);
    EXPECT_TRUE(backup->Subkeys().empty());

    // No backup to restore from: success, and the live key stays as it was.
    registry::UpdateHive([](registry::RegistryHive& hive) { hive = registry::RegistryHive(); });
    Settings().PersistSettings(true);
    // Comparing the raw file also catches a rewrite that would leave the values equal.
    const std::string before = ReadFile(registry::HivePath());
    EXPECT_EQ(s_restore(0, 0, 0, 0, 0), 1);
    EXPECT_EQ(ReadFile(registry::HivePath()), before);
}

TEST_F(RegvaultTest, CopiesEveryValueWhateverItsSize) {
    WriteProgramSections();
    const std::string settings = kLive + "\\Settings";
    // A 512-character name, a 100000-byte string ending in a tab, a DWORD and a 513-byte binary
    // value. They check that non-string types and sizes past 512 are copied intact.
    SetValue(settings, std::string(512, 'n'), registry::StringValue("long name"));
    SetValue(settings, "Default", registry::StringValue(std::string(100000, 'd') + "\t"));
    SetValue(settings, "Top", registry::DwordValue(1));
    SetValue(kLive + "\\AlertList", "Blob", {registry::kTypeBinary, std::string(513, 'd')});

    ASSERT_EQ(s_save(0, 0, 0, 0, 0), 1);
    for (const char* section : {"AlertList", "ExcludeList", "Settings"})
        EXPECT_EQ(Key(kBackup + "\\" + section)->Values(), Key(kLive + "\\" + section)->Values())
            << section;
}

TEST_F(RegvaultTest, DeeplyNestedKeyInTheFileIsLeftOut) {
    WriteProgramSections();
    // Appends the text DeepKeyLine(100000) returns. The save must still succeed, report the
    // nesting on stderr and keep the backup of Settings equal to the live key.
    WriteFile(registry::HivePath(), ReadFile(registry::HivePath()) + DeepKeyLine(100000));

    testing::internal::CaptureStderr();
    EXPECT_EQ(s_save(0, 0, 0, 0, 0), 1);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("key nested too deeply"), std::string::npos) << told;
    EXPECT_EQ(Key(kBackup + "\\Settings")->Values(), Key(kLive + "\\Settings")->Values());
    // Staying under 10000 bytes shows the deep key was not written back with the saved hive.
    EXPECT_LT(std::filesystem::file_size(registry::HivePath()), 10000u);
}

TEST_F(RegvaultTest, SaveThatCannotBeWrittenFails) {
    WriteProgramSections();
    const std::string before = ReadFile(registry::HivePath());
    // The backup would double the file; no file may grow that much, as on a nearly full disk.
    EXPECT_EQ(RunInChild([&] {
                  ::signal(SIGXFSZ, SIG_IGN);
                  // Leaves 100 bytes of headroom over the current file, which is far too little
                  // for a hive with a backup of all three sections.
                  const rlimit limit{before.size() + 100, before.size() + 100};
                  ::setrlimit(RLIMIT_FSIZE, &limit);
                  testing::internal::CaptureStderr();
                  const int32_t result = s_save(0, 0, 0, 0, 0);
                  testing::internal::GetCapturedStderr();
                  // The child exits 0 only when SaveReg returned 0, its failure result.
                  return result == 0;
              }),
              0);
    // The file on disk is unchanged, so the failed save leaves no partial hive behind.
    EXPECT_EQ(ReadFile(registry::HivePath()), before);
}

}  // namespace
