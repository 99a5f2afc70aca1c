/*
 * Tests the registry hive: a tree of keys and values whose names compare without case, its
 * REGEDIT4-style text form, and the parser's damage report. Serialize and Parse must round-trip
 * each value's type and exact bytes. Parse skips a bad value line on its own, or a bad key line
 * together with the values under it, and ParseReport records the first problem and the number of
 * skipped lines. Parsing and path splitting stop at kMaxKeyDepth, while trees built in code may go
 * far deeper and must still copy and free.
 */
#include "platform/RegistryHive.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/SettingsFiles.h"

namespace registry {
namespace {

// All 256 byte values in ascending order, used as binary data that must survive the text form.
std::string AllBytes() {
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<char>(i));
    return bytes;
}

// Reads a text in which every line should be read.
RegistryHive ParseWhole(const std::string& text) {
    // Fails the calling test when the report shows damage, printing the first problem and up to
    // 1000 characters of the text, but still returns what was parsed so the caller's own checks
    // run.
    RegistryHive::ParseReport report;
    RegistryHive parsed = RegistryHive::Parse(text, &report);
    EXPECT_FALSE(report.Damaged()) << report.firstProblem << "\n" << text.substr(0, 1000);
    return parsed;
}

RegistryHive RoundTrip(const RegistryHive& hive) {
    return ParseWhole(hive.Serialize());
}

// The values of a key as "name=number" for DWORDs and "name" for others, in order; "absent"
// when the key is missing.
std::vector<std::string> ValuesOf(const RegistryHive& hive, const KeyPath& path) {
    const RegistryKey* key = hive.Find(path);
    if (!key)
        return {"absent"};
    std::vector<std::string> values;
    for (const auto& [name, value] : key->Values()) {
        // DwordOf yields a number only for values it reads as DWORDs; other values show their name
        // alone, so one vector checks both order and DWORD contents.
        const auto number = DwordOf(value);
        values.push_back(number ? name + "=" + std::to_string(*number) : name);
    }
    return values;
}

TEST(RegistryHiveTest, KeepsTypesAndExactBytesThroughTheTextForm) {
    RegistryHive hive;
    RegistryKey& key = hive.Create({"Software", "Corvane.Net", "Sentinex", "AlertList"});
    // The values cover what a text form could lose: control and tab bytes, UTF-8 and non-UTF-8
    // text, quotes and backslashes, a string type without a trailing NUL, an empty string, all 256
    // bytes, a type given as a bare number, a DWORD whose data is not four bytes, a type above 16
    // bits, the default value's empty name and a name holding quotes.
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
    // A key that holds nothing must still be written and read back.
    hive.Create({"Software", "Empty key"});

    const RegistryHive copy = RoundTrip(hive);
    // The lookup uses different casing and must still find the key. Values come back in insertion
    // order with the same type and data, and the copy serializes to the same text.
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

TEST(RegistryHiveTest, WritesTheStoredFormatByteForByte) {
    RegistryHive hive;
    RegistryKey& settings = hive.Create({"Software", "Corvane.Net", "Sentinex", "Settings"});
    // 20 is written as dword:00000014 and 60 as dword:0000003c, each as eight lower-case hex
    // digits.
    settings.SetValue("Top", DwordValue(20));
    settings.SetValue("RefreshMinutes", DwordValue(60));
    settings.SetValue("Default", StringValue("SnxWelcome.html"));
    settings.SetValue("SavedDefault", StringValue("<html>\tSaved advisories and notes kept by "
                                                  "the user</html>"));
    RegistryKey& alerts = hive.Create({"Software", "Corvane.Net", "Sentinex", "AlertList"});
    alerts.SetValue("ItemCount", DwordValue(2));
    alerts.SetValue("Item0", StringValue("BSD"));
    alerts.SetValue("Item1", StringValue("\x01Linux"));
    // The differently cased parent here lands in the existing key and keeps its first spelling, as
    // the expected text shows.
    hive.Create({"Software", "Corvane.net", "Sentinex1.2", "Settings"})
        .SetValue("Top", DwordValue(20));
    hive.Create({"Software", "Other"});
    // Every ancestor key gets its own header line, and keys appear in creation order. Plain
    // strings are quoted, while a string holding a tab or a control byte is written as hex(1)
    // bytes including its terminating 00, wrapped with a backslash and a two-space indent.
    EXPECT_EQ(hive.Serialize(),
              "REGEDIT4\n"
              "\n[HKEY_CURRENT_USER]\n"
              "\n[HKEY_CURRENT_USER\\Software]\n"
              "\n[HKEY_CURRENT_USER\\Software\\Corvane.Net]\n"
              "\n[HKEY_CURRENT_USER\\Software\\Corvane.Net\\Sentinex]\n"
              "\n[HKEY_CURRENT_USER\\Software\\Corvane.Net\\Sentinex\\Settings]\n"
              "\"Top\"=dword:00000014\n"
              "\"RefreshMinutes\"=dword:0000003c\n"
              "\"Default\"=\"SnxWelcome.html\"\n"
              "\"SavedDefault\"=hex(1):3c,68,74,6d,6c,3e,09,53,61,76,65,64,20,61,64,76,69,73,"
              "6f,\\\n"
              "  72,69,65,73,20,61,6e,64,20,6e,6f,74,65,73,20,6b,65,70,74,20,62,79,20,74,68,\\\n"
              "  65,20,75,73,65,72,3c,2f,68,74,6d,6c,3e,00\n"
              "\n[HKEY_CURRENT_USER\\Software\\Corvane.Net\\Sentinex\\AlertList]\n"
              "\"ItemCount\"=dword:00000002\n"
              "\"Item0\"=\"BSD\"\n"
              "\"Item1\"=hex(1):01,4c,69,6e,75,78,00\n"
              "\n[HKEY_CURRENT_USER\\Software\\Corvane.Net\\Sentinex1.2]\n"
              "\n[HKEY_CURRENT_USER\\Software\\Corvane.Net\\Sentinex1.2\\Settings]\n"
              "\"Top\"=dword:00000014\n"
              "\n[HKEY_CURRENT_USER\\Software\\Other]\n");
}

// A second Create with other casing returns the existing key, and SetValue with other casing
// replaces the data but keeps the name as first written.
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
    // Hand-written text may begin with a UTF-8 byte order mark and use the newer header line, CRLF
    // endings, comments, lower-case root names, continued hex lines, indentation, trailing spaces,
    // unpadded upper-case hex digits and @ for the default value.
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
    const RegistryHive hive = ParseWhole(text);
    const RegistryKey* key = hive.Find({"Software", "A"});
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(*key->FindValue("Bytes"), (RegistryValue{kTypeBinary, "\x01\x02\x03"}));
    EXPECT_EQ(DwordOf(*key->FindValue("number")), 0x1Fu);
    EXPECT_EQ(*hive.Root().FindValue(""), StringValue("root default"));
}

TEST(RegistryHiveTest, DeletedValuesReadAsNoValue) {
    // =- deletes a value, and a repeated key header reopens the same key. A, B, the default and C
    // are created; a deletes A, Never is absent and ignored, and the default and B go. b is then
    // added after C. The second section deletes C and adds D, leaving b=4 and D=5.
    const std::string text =
        "REGEDIT4\n"
        "[HKEY_CURRENT_USER\\K]\n"
        "\"A\"=dword:1\n"
        "\"B\"=dword:2\n"
        "@=\"default\"\n"
        "\"C\"=dword:3\n"
        "\"a\"=-\n"
        "\"Never\"=-\n"
        "@=-\n"
        "\"B\"=-\n"
        "\"b\"=dword:4\n"  // created again: after the values that stayed
        "[HKEY_CURRENT_USER\\K]\n"
        "\"C\"=-\n"
        "\"D\"=dword:5\n";
    EXPECT_EQ(ValuesOf(ParseWhole(text), {"K"}), (std::vector<std::string>{"b=4", "D=5"}));
}

TEST(RegistryHiveTest, BadValueLinesAreLeftOutAlone) {
    const struct {
        const char* line;
        const char* problem;
    } cases[] = {
        {"\"A\"=dword:123456789", "bad value data"}, {"\"A\"=hex:1,2zz", "bad value data"},
        {"\"A\"=hex(zz):00", "bad value data"},      {"\"A\"=\"unterminated", "bad value data"},
        {"\"A\"=\"x\" trailing", "bad value data"},  {"\"A\"=", "bad value data"},
        {"\"A\\n\"=dword:1", "bad value name"},      {"\"A\" = dword:1", "expected '='"},
        {"A=dword:1", "expected a key or a value"},  {"REGEDIT4", "expected a key or a value"},
    };
    for (const auto& c : cases) {
        const std::string text =
            std::string("REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"Before\"=dword:1\n") + c.line +
            "\n\"After\"=dword:2\n";
        RegistryHive::ParseReport report;
        const RegistryHive hive = RegistryHive::Parse(text, &report);
        EXPECT_EQ(report.firstProblem, std::string("line 4: ") + c.problem) << c.line;
        EXPECT_EQ(report.skippedLines, 1u) << c.line;
        EXPECT_EQ(ValuesOf(hive, {"K"}), (std::vector<std::string>{"Before=1", "After=2"}))
            << c.line;
    }
}

// A bad key line also drops the values below it, up to the next good key. The bad line and Lost
// make 2 skipped lines, and the root still holds only Good and Next.
TEST(RegistryHiveTest, BadKeyLinesAreLeftOutWithTheirValues) {
    const struct {
        std::string line;
        const char* problem;
    } cases[] = {
        {"[HKEY_LOCAL_MACHINE\\Software]", "bad key name"},
        {"[HKEY_CURRENT_USER\\Software\\\\A]", "bad key name"},
        {"[HKEY_CURRENT_USER\\Software", "bad key name"},
        {"[HKEY_CURRENT_USER\\]", "bad key name"},
        {DeepKeyLine(kMaxKeyDepth + 1), "key nested too deeply"},
        {DeepKeyLine(100000), "key nested too deeply"},
    };
    for (const auto& c : cases) {
        const std::string text = "REGEDIT4\n[HKEY_CURRENT_USER\\Good]\n\"A\"=dword:1\n" + c.line +
                                 "\n\"Lost\"=dword:2\n[HKEY_CURRENT_USER\\Next]\n\"B\"=dword:3\n";
        RegistryHive::ParseReport report;
        const RegistryHive hive = RegistryHive::Parse(text, &report);
        EXPECT_EQ(report.firstProblem, std::string("line 4: ") + c.problem) << c.line.substr(0, 40);
        EXPECT_EQ(report.skippedLines, 2u);
        EXPECT_EQ(ValuesOf(hive, {"Good"}), std::vector<std::string>{"A=1"});
        EXPECT_EQ(ValuesOf(hive, {"Next"}), std::vector<std::string>{"B=3"});
        EXPECT_EQ(hive.Root().Subkeys().size(), 2u);
    }
    // The deepest key the hive holds reads as any other.
    const RegistryHive hive = ParseWhole("REGEDIT4\n" + DeepKeyLine(kMaxKeyDepth));
    // KeyPath(kMaxKeyDepth, "k") is kMaxKeyDepth copies of "k", the exact depth DeepKeyLine wrote.
    EXPECT_NE(hive.Find(KeyPath(kMaxKeyDepth, "k")), nullptr);
}

// Text with no usable key or value gives the empty hive. Empty or comment-only text reports "empty
// file" with nothing skipped, a first line that is not a header counts as one skipped line, and
// values with no key above them are each skipped, with the first one reported.
TEST(RegistryHiveTest, TextWithoutRegistryLinesIsDamaged) {
    const struct {
        const char* text;
        const char* problem;
        size_t skipped;
    } cases[] = {
        {"", "empty file", 0},
        {"\n; only a comment\n", "empty file", 0},
        {"hello\n", "line 1: not a registry file", 1},
        {"REGEDIT4\n\"A\"=dword:1\n\"B\"=dword:1\n", "line 2: value outside a key", 2},
    };
    for (const auto& c : cases) {
        RegistryHive::ParseReport report;
        const RegistryHive hive = RegistryHive::Parse(c.text, &report);
        EXPECT_EQ(report.firstProblem, c.problem) << c.text;
        EXPECT_EQ(report.skippedLines, c.skipped) << c.text;
        EXPECT_EQ(hive.Serialize(), RegistryHive().Serialize()) << c.text;
    }
}

TEST(RegistryHiveTest, DeepTreesCopyAndFreeWithoutRecursion) {
    // Far deeper than any file can make it: copying and freeing must not use the call stack.
    RegistryHive hive;
    // 200000 levels is past kMaxKeyDepth, which the parser already refuses at 100000, yet Create
    // accepts it; the copy below must still reach the leaf.
    hive.Create(KeyPath(200000, "k")).SetValue("Leaf", DwordValue(1));
    const RegistryHive copy = hive;
    EXPECT_EQ(DwordOf(*copy.Find(KeyPath(200000, "k"))->FindValue("Leaf")), 1u);
}

// SplitKeyPath returns an empty path for empty text. It returns no value for a leading, trailing
// or doubled backslash, a line break, or more than kMaxKeyDepth parts, and accepts exactly
// kMaxKeyDepth parts.
TEST(RegistryHiveTest, SplitsKeyPaths) {
    EXPECT_EQ(SplitKeyPath("Software\\Corvane.net\\Sentinex1.2"),
              (KeyPath{"Software", "Corvane.net", "Sentinex1.2"}));
    EXPECT_EQ(SplitKeyPath(""), KeyPath{});
    for (const char* bad : {"\\Software", "Software\\", "a\\\\b", "line\nbreak"})
        EXPECT_FALSE(SplitKeyPath(bad)) << bad;
    std::string deepest = "k";
    for (size_t i = 1; i < kMaxKeyDepth; ++i)
        deepest += "\\k";
    EXPECT_EQ(SplitKeyPath(deepest), KeyPath(kMaxKeyDepth, "k"));
    EXPECT_FALSE(SplitKeyPath(deepest + "\\k"));
}

}  // namespace
}  // namespace registry
