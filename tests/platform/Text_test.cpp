#include "platform/Text.h"

#include <clocale>
#include <string>

#include <gtest/gtest.h>

namespace {

// Switches LC_ALL for one test and puts the previous locale back.
class LocaleScope {
public:
    explicit LocaleScope(const char* name) : m_previous(std::setlocale(LC_ALL, nullptr)) {
        m_active = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~LocaleScope() { std::setlocale(LC_ALL, m_previous.c_str()); }
    bool Active() const { return m_active; }

private:
    std::string m_previous;
    bool m_active = false;
};

TEST(TextTest, FoldsAsciiUnderTheCLocale) {
    LocaleScope locale("C");
    EXPECT_EQ(text::ToLower("Windows XP / IIS 5.0"), "windows xp / iis 5.0");
    EXPECT_TRUE(text::EqualsNoCase("Saved", "SAVED"));
    EXPECT_FALSE(text::EqualsNoCase("Saved", "Save"));
    EXPECT_FALSE(text::EqualsNoCase("Save", "Saved"));
    EXPECT_LT(text::CompareNoCase("apple", "Banana"), 0);
    EXPECT_EQ(text::CompareNoCase("Apple", "aPPLE"), 0);
    EXPECT_LT(text::CompareNoCase("Save", "saved"), 0);
    EXPECT_GT(text::CompareNoCase("saved", "Save"), 0);
    // Bytes that are no character here stay as they are.
    EXPECT_EQ(text::ToLower("A\xC4Z"), "a\xC4z");
}

TEST(TextTest, FoldsMultibyteTextUnderUtf8) {
    LocaleScope locale("C.UTF-8");
    ASSERT_TRUE(locale.Active());
    EXPECT_EQ(text::ToLower("\xC3\x84PFEL"), "\xC3\xA4pfel");  // ÄPFEL -> äpfel
    EXPECT_TRUE(text::EqualsNoCase("\xC3\x84pfel", "\xC3\xA4pfel"));
    // A broken sequence in the middle neither crashes nor swallows its neighbours.
    EXPECT_EQ(text::ToLower("X\xC3Y\xC3\x96"), "x\xC3y\xC3\xB6");
}

TEST(TextTest, FoldsEveryAsciiByteAndWhatFollowsItInLongTexts) {
    LocaleScope locale("C.UTF-8");
    ASSERT_TRUE(locale.Active());
    // All of ASCII, with the neighbours of the letters ('@', '[', '`', '{') that a fold by
    // ranges could catch; long enough to be folded many bytes at a time.
    std::string ascii, lowered;
    for (int c = 0; c < 0x80; ++c) {
        ascii += static_cast<char>(c);
        lowered += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    EXPECT_EQ(text::ToLower(ascii), lowered);
    // A character outside ASCII after a long ASCII start, on and off a multiple of eight.
    EXPECT_EQ(text::ToLower("SECURITY BULLETIN: \xC3\x84PFEL"), "security bulletin: \xC3\xA4pfel");
    EXPECT_EQ(text::ToLower("ABCDEFGH\xC3\x84IJ"), "abcdefgh\xC3\xA4ij");
}

TEST(TextTest, ReadsNumbersLikeTheCLibrary) {
    struct Case {
        const char* input;
        int integer;
        double real;
    } const cases[] = {
        {"", 0, 0.0},
        {"abc", 0, 0.0},
        {"  42", 42, 42.0},
        {"\t\n-7x", -7, -7.0},
        {"+3", 3, 3.0},
        {"1.1", 1, 1.1},
        {"12abc", 12, 12.0},
        {" - 5", 0, 0.0},
        {"2.5e1", 2, 25.0},
        {"99999999999", 2147483647, 99999999999.0},
        {"-99999999999", -2147483647 - 1, -99999999999.0},
        // Decimal only: hexadecimal, infinities and not-a-number are no numbers.
        {"0x2", 0, 0.0},
        {"inf", 0, 0.0},
        {"-INFINITY", 0, 0.0},
        {"nan", 0, 0.0},
        {" .5", 0, 0.5},
        {"1.", 1, 1.0},
        {"-.", 0, 0.0},
        {"1.2.3", 1, 1.2},
        {"3e", 3, 3.0},
        {"3e+x", 3, 3.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::Atoi(c.input), c.integer) << '"' << c.input << '"';
        EXPECT_DOUBLE_EQ(text::Atof(c.input), c.real) << '"' << c.input << '"';
    }
}

TEST(TextTest, AtofIgnoresTheLocaleDecimalComma) {
    LocaleScope locale("de_DE.UTF-8");
    if (!locale.Active())
        GTEST_SKIP() << "no German locale installed";
    EXPECT_DOUBLE_EQ(text::Atof("1.1"), 1.1);
}

}  // namespace
