/*
 * Exercises a registry emulation kept in a hive file, and the profile helpers built on it. The
 * first two tests call the Reg* functions directly. They check that key paths match without regard
 * to case, that a value written through one handle is seen through another, that nesting stops at
 * kMaxKeyDepth, and how enumeration reports sizes that do not fit. The third test writes through
 * the profile helpers and reads the same key back with RegOpenKey. The fixture requires every test
 * to close each handle it opens or creates.
 */
#include "platform/Registry.h"

#include <cstring>
#include <string>

#include "platform/ApplicationName.h"
#include "platform/Profile.h"
#include "platform/RegistryStore.h"
#include "support/TempHome.h"

namespace registry {
namespace {

class RegistryTest : public TempHomeTest {
protected:
    void TearDown() override {
        // A handle leaked by any test fails here, after that test's own checks, not at the line
        // that leaked it.
        EXPECT_EQ(OpenKeyCount(), 0u);
        TempHomeTest::TearDown();
    }
};

TEST_F(RegistryTest, KeysNestAndCompareWithoutCase) {
    KeyHandle live = nullptr;
    EXPECT_EQ(RegOpenKey(kCurrentUser, "Software\\Corvane.net\\Sentinex", &live), kFileNotFound);
    EXPECT_FALSE(std::filesystem::exists(HivePath()));  // opening creates nothing

    KeyHandle written = nullptr;
    // The key is created with one spelling and opened with another, so this pair of calls proves
    // the lookup ignores case.
    ASSERT_EQ(RegCreateKey(kCurrentUser, "Software\\Corvane.Net\\Sentinex", &written), kSuccess);
    ASSERT_EQ(RegOpenKey(kCurrentUser, "SOFTWARE\\corvane.net\\sentinex", &live), kSuccess);
    KeyHandle settings = nullptr;
    ASSERT_EQ(RegCreateKey(live, "Settings", &settings), kSuccess);
    const unsigned char bytes[] = {1, 0, 0, 0};
    EXPECT_EQ(RegSetValueEx(settings, "Minimized", kTypeDword, bytes, 4), kSuccess);

    KeyHandle again = nullptr;
    // The key is reached through `written` rather than `live`, and its value was set through
    // `settings`; all three handles must resolve to the same stored key.
    ASSERT_EQ(RegOpenKey(written, "settings", &again), kSuccess);
    char name[16];
    // nameSize goes in as the buffer's capacity, terminator included.
    uint32_t nameSize = sizeof name, type = 0, dataSize = 4;
    unsigned char data[4] = {};
    EXPECT_EQ(RegEnumValue(again, 0, name, &nameSize, &type, data, &dataSize), kSuccess);
    EXPECT_STREQ(name, "Minimized");
    EXPECT_EQ(type, kTypeDword);
    EXPECT_EQ(std::memcmp(data, bytes, 4), 0);

    // Keys go no deeper than the hive holds them, counted from HKEY_CURRENT_USER.
    std::string deep = "k";
    // `settings` sits at depth 4 (Software, company, application, Settings), so depth starts at 5.
    // With kMaxKeyDepth 8, for example, deep becomes "k\k\k\k" and `deepest` lands exactly at
    // depth 8.
    for (size_t depth = 5; depth < kMaxKeyDepth; ++depth)
        deep += "\\k";
    KeyHandle deepest = nullptr;
    ASSERT_EQ(RegCreateKey(settings, deep.c_str(), &deepest), kSuccess);
    KeyHandle tooDeep = nullptr;
    // One level past the limit is refused, and the output handle is still set to null.
    EXPECT_EQ(RegCreateKey(deepest, "k", &tooDeep), kInvalidParameter);
    EXPECT_EQ(tooDeep, nullptr);

    for (KeyHandle key : {live, written, settings, again, deepest})
        EXPECT_EQ(RegCloseKey(key), kSuccess);
    // A second close of the same handle is detected rather than ignored.
    EXPECT_EQ(RegCloseKey(live), kInvalidHandle);
    EXPECT_EQ(RegCloseKey(kCurrentUser), kSuccess);
    // A closed handle is also refused as a parent, and the call yields kInvalidHandle.
    EXPECT_EQ(RegOpenKey(live, "Settings", &again), kInvalidHandle);
}

TEST_F(RegistryTest, EnumerationReportsWhatDoesNotFit) {
    KeyHandle key = nullptr;
    ASSERT_EQ(RegCreateKey(kCurrentUser, "Software\\Test", &key), kSuccess);
    const std::string longName(20, 'n');
    const std::string data = "0123456789";
    // Index order follows insertion, not sorting: "short" is index 0 although the 'n' name sorts
    // before it.
    RegSetValueEx(key, "short", kTypeBinary, reinterpret_cast<const unsigned char*>(data.data()),
                  10);
    RegSetValueEx(key, longName.c_str(), kTypeString, reinterpret_cast<const unsigned char*>("x"),
                  2);

    char name[21];
    unsigned char buffer[10];
    // On kMoreData, nameSize returns the room needed including the terminator, for example 5 in
    // and 6 out for "short". On success it returns the length without the terminator. dataSize
    // returns the stored byte count in both cases. kNoMoreItems leaves both sizes untouched.
    const struct {
        uint32_t index, nameSize, dataSize;
        long result;
        uint32_t nameSizeAfter, dataSizeAfter;  // stored lengths, or what the value needs
    } cases[] = {
        {0, 6, 10, kSuccess, 5, 10},   // "short" and its terminator fit exactly
        {0, 5, 10, kMoreData, 6, 10},  // no room for the terminator
        {0, 6, 9, kMoreData, 6, 10},   // one byte of data too many
        {1, 21, 10, kSuccess, 20, 2},      {1, 20, 10, kMoreData, 21, 2},
        {2, 21, 10, kNoMoreItems, 21, 10},
    };
    for (const auto& c : cases) {
        uint32_t nameSize = c.nameSize, dataSize = c.dataSize, type = 0;
        EXPECT_EQ(RegEnumValue(key, c.index, name, &nameSize, &type, buffer, &dataSize), c.result)
            << c.index << " " << c.nameSize << " " << c.dataSize;
        EXPECT_EQ(nameSize, c.nameSizeAfter) << c.index << " " << c.nameSize << " " << c.dataSize;
        EXPECT_EQ(dataSize, c.dataSizeAfter) << c.index << " " << c.nameSize << " " << c.dataSize;
    }
    // A name with a line break is refused, even with valid dword data.
    EXPECT_EQ(RegSetValueEx(key, "line\nbreak", kTypeDword, buffer, 4), kInvalidParameter);
    EXPECT_EQ(RegCloseKey(key), kSuccess);
}

TEST_F(RegistryTest, ProfileCallsLiveUnderCompanyAndApplication) {
    const std::string previousName = ApplicationName();
    SetApplicationName("Sentinex");
    // An empty registry key leaves no profile root, so writes fail.
    SetRegistryKey("");
    EXPECT_FALSE(WriteProfileInt("Settings", "RefreshMinutes", 5));  // no root yet
    SetRegistryKey("Corvane.Net");
    EXPECT_EQ(ProfileRoot(), "Software\\Corvane.Net\\Sentinex");

    EXPECT_EQ(GetProfileInt("Settings", "RefreshMinutes", 60), 60);
    EXPECT_EQ(GetProfileString("Settings", "Default", "SnxWelcome.html"), "SnxWelcome.html");
    EXPECT_TRUE(WriteProfileInt("Settings", "RefreshMinutes", -5));
    // The empty string is stored as a value, so it is not read back as missing.
    EXPECT_TRUE(WriteProfileString("Settings", "Banner", ""));
    // Control bytes, a tab and a byte above 0x7f must round-trip unchanged.
    EXPECT_TRUE(WriteProfileString("AlertList", "Item0", "\x01Linux\tx\xfc"));
    EXPECT_EQ(GetProfileInt("settings", "refreshminutes", 60), -5);
    EXPECT_EQ(GetProfileString("Settings", "Banner", "default"), "");  // stored, not deleted
    EXPECT_EQ(GetProfileString("AlertList", "Item0"), "\x01Linux\tx\xfc");
    // A value of another type reads as missing.
    EXPECT_EQ(GetProfileString("Settings", "RefreshMinutes", "none"), "none");
    EXPECT_EQ(GetProfileInt("Settings", "Banner", 7), 7);
    // Entries come back in the order they were first written, and only those of this section.
    EXPECT_EQ(GetProfileEntries("Settings"),
              (std::vector<std::string>{"RefreshMinutes", "Banner"}));

    // The installer's spelling of the key reaches the same values.
    KeyHandle key = nullptr;
    // This handle must be closed before the test ends, or the fixture's TearDown fails.
    ASSERT_EQ(RegOpenKey(kCurrentUser, "Software\\Corvane.net\\Sentinex\\Settings", &key),
              kSuccess);
    EXPECT_EQ(RegCloseKey(key), kSuccess);

    // The application name is part of the root, so after renaming, the earlier values are not
    // found. The name is process-wide, so it is restored for later tests.
    SetApplicationName("Renamed");
    EXPECT_EQ(GetProfileInt("Settings", "RefreshMinutes", 60), 60);
    SetApplicationName(previousName);
}

}  // namespace
}  // namespace registry
