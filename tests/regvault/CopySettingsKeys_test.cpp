/*
 * Tests CopySettingsKeys in the Save direction against a real hive, through ProbeApi, a
 * PlatformRegistryApi subclass that forwards each call to the base class. ProbeApi counts keys
 * opened or created successfully minus keys closed, so each test can require that count to be zero
 * after the copy. It can also make CreateKey or SetValue fail for one named subkey or value.
 * Before each test the fixture writes two string items into each of AlertList, ExcludeList and
 * Settings, and the tests then read the hive back to see which backup subkeys and values exist.
 */
#include "regvault/CopySettingsKeys.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/Profile.h"
#include "platform/RegistryStore.h"
#include "regvault/PlatformRegistryApi.h"
#include "support/ProfileHome.h"

namespace regvault {
namespace {

// The real registry layer, counting the keys left open and failing the calls a test names.
class ProbeApi : public PlatformRegistryApi {
public:
    std::string m_strFailCreate;   // CreateKey of this subkey name fails
    std::string m_strFailSet;      // SetValue of this value name fails
    bool m_bHideNameSize = false;  // EnumValue answers as Windows does
    // Counts opened or created keys minus closed ones. Zero after a copy means every handle that
    // was obtained was also closed.
    int m_nOpen = 0;

    long OpenKey(Key parent, const char* subKey, Key* result) override {
        return Count(PlatformRegistryApi::OpenKey(parent, subKey, result));
    }
    long CreateKey(Key parent, const char* subKey, Key* result) override {
        // The failing call hands out no key, so it is not passed to Count.
        if (m_strFailCreate == subKey)
            return 5;  // access denied
        return Count(PlatformRegistryApi::CreateKey(parent, subKey, result));
    }
    long EnumValue(Key key, uint32_t index, char* name, uint32_t* nameSize, uint32_t* type,
                   unsigned char* data, uint32_t* dataSize) override {
        // Saved before the call because the base class can report in *nameSize the size a name
        // needs. With m_bHideNameSize that answer is replaced by the size the caller passed in, so
        // the copy must grow its buffer without a hint.
        const uint32_t givenNameSize = *nameSize;
        const long status =
            PlatformRegistryApi::EnumValue(key, index, name, nameSize, type, data, dataSize);
        // Windows does not tell the size a name needs.
        if (status == kMoreData && m_bHideNameSize)
            *nameSize = givenNameSize;
        return status;
    }
    long SetValue(Key key, const char* name, uint32_t type, const unsigned char* data,
                  uint32_t size) override {
        if (m_strFailSet == name)
            return 5;
        return PlatformRegistryApi::SetValue(key, name, type, data, size);
    }
    long CloseKey(Key key) override {
        // Counted whatever the close returns, so closing a key that was never counted drives
        // m_nOpen below zero.
        --m_nOpen;
        return PlatformRegistryApi::CloseKey(key);
    }

private:
    // Only a successful open or create yields a key the caller must close, so failures leave the
    // count alone.
    long Count(long status) {
        if (status == kSuccess)
            ++m_nOpen;
        return status;
    }
};

// Reads the hive afresh, so it sees what the copy wrote. The path must be one that SplitKeyPath
// accepts, since its result is dereferenced directly.
bool Exists(const std::string& path) {
    return registry::ReadHive()->Find(*registry::SplitKeyPath(path)) != nullptr;
}

class CopySettingsKeysTest : public ProfileHomeTest {
protected:
    void SetUp() override {
        ProfileHomeTest::SetUp();
        WriteSections();
    }
    static void WriteSections() {
        for (const char* section : {"AlertList", "ExcludeList", "Settings"}) {
            WriteProfileString(section, "Item0", "first");
            WriteProfileString(section, "Item1", "second");
        }
    }
};

TEST_F(CopySettingsKeysTest, FailuresStopTheCopyAndCloseEveryKey) {
    const std::string backup = std::string(kBackupKey) + "\\";
    // Each row names the subkey whose creation fails and the expected return. copied and notCopied
    // show where the copy stopped: with ExcludeList failing, AlertList is in the backup and
    // ExcludeList is not. A failure therefore ends the copy, and sections go in the order
    // AlertList, ExcludeList, Settings.
    const struct {
        const char* failCreate;
        int result;
        const char* copied;     // the last subkey that reaches the backup, or ""
        const char* notCopied;  // the first subkey that does not, or ""
    } cases[] = {
        {"", 1, "Settings", ""},
        {kBackupKey, 0, "", "AlertList"},
        {"ExcludeList", 0, "AlertList", "ExcludeList"},
        {"Settings", 0, "ExcludeList", "Settings"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failCreate);
        // Deleting the hive file and rewriting the sections gives each case a store with no backup
        // key left from an earlier case.
        std::filesystem::remove(registry::HivePath());
        WriteSections();
        ProbeApi api;
        api.m_strFailCreate = c.failCreate;
        EXPECT_EQ(CopySettingsKeys(api, CopyDirection::Save), c.result);
        EXPECT_EQ(api.m_nOpen, 0);
        // An empty string means the row has no check of this kind.
        if (*c.copied) {
            EXPECT_TRUE(Exists(backup + c.copied));
        }
        if (*c.notCopied) {
            EXPECT_FALSE(Exists(backup + c.notCopied));
        }
    }
}

// The failed SetValue for Item0 makes the result 0, yet Item1 still reaches the backup Settings
// key. A value that fails does not keep the other values from being copied.
TEST_F(CopySettingsKeysTest, ValueThatCannotBeWrittenFailsTheCopyButNotTheRest) {
    ProbeApi api;
    api.m_strFailSet = "Item0";
    EXPECT_EQ(CopySettingsKeys(api, CopyDirection::Save), 0);
    EXPECT_EQ(api.m_nOpen, 0);
    const registry::RegistryKey* settings =
        registry::ReadHive()->Find(*registry::SplitKeyPath(std::string(kBackupKey) + "\\Settings"));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->FindValue("Item0"), nullptr);
    EXPECT_NE(settings->FindValue("Item1"), nullptr);
}

TEST_F(CopySettingsKeysTest, ValuesOfAnySizeAreCopied) {
    // Around the first buffers' size, and far beyond it.
    const std::vector<std::pair<std::string, std::string>> values = {
        {std::string(511, 'n'), "fits"},
        {std::string(512, 'n'), "name without room for its terminator"},
        {std::string(5000, 'n'), "long name"},
        {"Largest", std::string(511, 'd')},
        {"TooLarge", std::string(512, 'd')},
        {"Default", std::string(100000, 'd')},
        {"After", "last"},
    };
    // Written into Settings beside the fixture's Item0 and Item1 before both runs. Each run must
    // leave the backup Settings values equal to the live ones in name, type and data.
    for (const auto& [name, data] : values)
        WriteProfileString("Settings", name, data);
    for (const bool bHideNameSize : {false, true}) {
        SCOPED_TRACE(bHideNameSize);
        ProbeApi api;
        api.m_bHideNameSize = bHideNameSize;
        // The second pass runs against the hive the first pass left, its backup included.
        EXPECT_EQ(CopySettingsKeys(api, CopyDirection::Save), 1);
        const auto hive = registry::ReadHive();
        const registry::RegistryKey* live =
            hive->Find(*registry::SplitKeyPath(std::string(kLiveKey) + "\\Settings"));
        const registry::RegistryKey* backup =
            hive->Find(*registry::SplitKeyPath(std::string(kBackupKey) + "\\Settings"));
        ASSERT_NE(backup, nullptr);
        EXPECT_EQ(backup->Values(), live->Values());
    }
}

}  // namespace
}  // namespace regvault
