#include "regvault/CopySettingsKeys.h"

#include <string>

#include "platform/Profile.h"
#include "platform/RegistryStore.h"
#include "regvault/PlatformRegistryApi.h"
#include "support/ProfileHome.h"

namespace regvault {
namespace {

// The real registry layer, counting the keys left open and failing the calls a test names.
class ProbeApi : public PlatformRegistryApi {
public:
    std::string m_strFailCreate;  // CreateKey of this subkey name fails
    std::string m_strFailSet;     // SetValue of this value name fails
    int m_nOpen = 0;

    long OpenKey(Key parent, const char* subKey, Key* result) override {
        return Count(PlatformRegistryApi::OpenKey(parent, subKey, result));
    }
    long CreateKey(Key parent, const char* subKey, Key* result) override {
        if (m_strFailCreate == subKey)
            return 5;  // access denied
        return Count(PlatformRegistryApi::CreateKey(parent, subKey, result));
    }
    long SetValue(Key key, const char* name, uint32_t type, const unsigned char* data,
                  uint32_t size) override {
        if (m_strFailSet == name)
            return 5;
        return PlatformRegistryApi::SetValue(key, name, type, data, size);
    }
    long CloseKey(Key key) override {
        --m_nOpen;
        return PlatformRegistryApi::CloseKey(key);
    }

private:
    long Count(long status) {
        if (status == kSuccess)
            ++m_nOpen;
        return status;
    }
};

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
        std::filesystem::remove(registry::HivePath());
        WriteSections();
        ProbeApi api;
        api.m_strFailCreate = c.failCreate;
        EXPECT_EQ(CopySettingsKeys(api, CopyDirection::Save), c.result);
        EXPECT_EQ(api.m_nOpen, 0);
        if (*c.copied) {
            EXPECT_TRUE(Exists(backup + c.copied));
        }
        if (*c.notCopied) {
            EXPECT_FALSE(Exists(backup + c.notCopied));
        }
    }
}

TEST_F(CopySettingsKeysTest, ValueThatCannotBeWrittenIsSkipped) {
    ProbeApi api;
    api.m_strFailSet = "Item0";
    EXPECT_EQ(CopySettingsKeys(api, CopyDirection::Save), 1);
    EXPECT_EQ(api.m_nOpen, 0);
    const registry::RegistryKey* settings =
        registry::ReadHive()->Find(*registry::SplitKeyPath(std::string(kBackupKey) + "\\Settings"));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->FindValue("Item0"), nullptr);
    EXPECT_NE(settings->FindValue("Item1"), nullptr);
}

}  // namespace
}  // namespace regvault
