#include "platform/RegistryHive.h"

#include <string>

#include <gtest/gtest.h>

namespace registry {
namespace {

std::string AllBytes() {
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<char>(i));
    return bytes;
}

RegistryHive RoundTrip(const RegistryHive& hive) {
    std::string error;
    auto parsed = RegistryHive::Parse(hive.Serialize(), &error);
    EXPECT_TRUE(parsed) << error << "\n" << hive.Serialize();
    return parsed ? *parsed : RegistryHive();
}

TEST(RegistryHiveTest, KeepsTypesAndExactBytesThroughTheTextForm) {
    RegistryHive hive;
    RegistryKey& key = hive.Create({"Software", "Corvane.Net", "Sentinex", "AlertList"});
    const std::vector<std::pair<std::string, RegistryValue>> values = {
        {"ItemCount", DwordValue(7)},
        {"Item0", StringValue("BSD")},
        {"Item1", StringValue("\x01Linux")},
        {"Item2", StringValue("\x02Solaris")},
        {"Tab", StringValue("a\tb")},
        {"Umlaut", StringValue("Gr\xc3\xbc\xc3\x9f")},  // UTF-8
        {"Latin1", StringValue("Gr\xfc\xdf")},          // not UTF-8
        {"Quotes", StringValue("say \"hi\" \\ bye")},
        {"Unterminated", {kTypeString, "no terminator"}},
        {"Empty", StringValue("")},
        {"Binary", {kTypeBinary, AllBytes()}},
        {"Expand", {2, std::string("%HOME%\0", 7)}},
        {"Odd dword", {kTypeDword, "abc"}},
        {"Big type", {0xFFFF0010u, "x"}},
        {"", StringValue("default value")},
        {"name with \"quotes\" and \\", DwordValue(0xFFFFFFFFu)},
    };
    for (const auto& [name, value] : values)
        key.SetValue(name, value);
    hive.Create({"Software", "Empty key"});

    const RegistryHive copy = RoundTrip(hive);
    const RegistryKey* read = copy.Find({"software", "CORVANE.NET", "sentinex", "alertlist"});
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->Values().size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(read->Values()[i].first, values[i].first);
        EXPECT_EQ(read->Values()[i].second, values[i].second) << values[i].first;
    }
    EXPECT_NE(copy.Find({"Software", "Empty key"}), nullptr);
    EXPECT_EQ(copy.Serialize(), hive.Serialize());
}

TEST(RegistryHiveTest, WritesPlainTextReadably) {
    RegistryHive hive;
    RegistryKey& key = hive.Create({"Software", "Corvane.Net", "Sentinex", "Settings"});
    key.SetValue("RefreshMinutes", DwordValue(60));
    key.SetValue("Default", StringValue("SnxWelcome.html"));
    key.SetValue("Item1", StringValue("\x01Linux"));
    const std::string text = hive.Serialize();
    EXPECT_EQ(text.rfind("REGEDIT4\n", 0), 0u);
    EXPECT_NE(text.find("\n[HKEY_CURRENT_USER\\Software\\Corvane.Net\\Sentinex\\Settings]\n"
                        "\"RefreshMinutes\"=dword:0000003c\n"
                        "\"Default\"=\"SnxWelcome.html\"\n"
                        "\"Item1\"=hex(1):01,4c,69,6e,75,78,00\n"),
              std::string::npos)
        << text;
}

TEST(RegistryHiveTest, KeyAndValueNamesCompareWithoutCase) {
    RegistryHive hive;
    hive.Create({"Software", "Corvane.Net", "Sentinex"}).SetValue("Minimized", DwordValue(1));
    RegistryKey& same = hive.Create({"SOFTWARE", "Corvane.net", "Sentinex"});
    same.SetValue("MINIMIZED", DwordValue(0));
    EXPECT_EQ(hive.Root().Subkeys().size(), 1u);
    EXPECT_EQ(hive.Root().Subkeys()[0]->Subkeys()[0]->Name(),
              "Corvane.Net");  // first spelling kept
    ASSERT_EQ(same.Values().size(), 1u);
    EXPECT_EQ(same.Values()[0].first, "Minimized");
    EXPECT_EQ(DwordOf(same.Values()[0].second), 0u);
}

TEST(RegistryHiveTest, ReadsWhatPeopleWriteByHand) {
    const std::string text =
        "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
        "\r\n"
        "; a comment\r\n"
        "[hkey_current_user\\Software\\A]\r\n"
        "\"Bytes\"=hex:01,02,\\\r\n"
        "  03\r\n"
        "  \"Number\"=dword:1F  \r\n"
        "[HKEY_CURRENT_USER]\r\n"
        "@=\"root default\"\r\n";
    std::string error;
    const auto hive = RegistryHive::Parse(text, &error);
    ASSERT_TRUE(hive) << error;
    const RegistryKey* key = hive->Find({"Software", "A"});
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(*key->FindValue("Bytes"), (RegistryValue{kTypeBinary, "\x01\x02\x03"}));
    EXPECT_EQ(DwordOf(*key->FindValue("number")), 0x1Fu);
    EXPECT_EQ(*hive->Root().FindValue(""), StringValue("root default"));
}

TEST(RegistryHiveTest, RejectsMangledText) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "line 0: empty file"},
        {"hello\n", "line 1: not a registry file"},
        {"REGEDIT4\n\"A\"=dword:1\n", "line 2: value outside a key"},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software]\n", "line 2: bad key name"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\Software\\\\A]\n", "line 2: bad key name"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\Software\n", "line 2: bad key name"},
        {"REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=dword:123456789\n", "line 3: bad value data"},
        {"REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=hex:1,2zz\n", "line 3: bad value data"},
        {"REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=\"unterminated\n", "line 3: bad value data"},
        {"REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=\"x\" trailing\n", "line 3: bad value data"},
        {"REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=-\n", "line 3: bad value data"},
        {"REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\\n\"=dword:1\n", "line 3: bad value name"},
        {"REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\" = dword:1\n", "line 3: expected '='"},
        {"REGEDIT4\n[HKEY_CURRENT_USER]\nA=dword:1\n", "line 3: expected a key or a value"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(RegistryHive::Parse(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(RegistryHiveTest, SplitsKeyPaths) {
    EXPECT_EQ(SplitKeyPath("Software\\Corvane.net\\Sentinex1.2"),
              (KeyPath{"Software", "Corvane.net", "Sentinex1.2"}));
    EXPECT_EQ(SplitKeyPath(""), KeyPath{});
    for (const char* bad : {"\\Software", "Software\\", "a\\\\b", "line\nbreak"})
        EXPECT_FALSE(SplitKeyPath(bad)) << bad;
}

}  // namespace
}  // namespace registry
