/*
 * Checks that CFileVersionInfo reads the program's own version block when given a null module
 * name, finds string values by name and exposes the fixed info fields. An unread object or another
 * module yields empty values and the default code page.
 */
#include "platform/FileVersionInfo.h"

#include <gtest/gtest.h>

TEST(FileVersionInfoTest, ProgramBlockCarriesTheReleaseVersions) {
    CFileVersionInfo info;
    ASSERT_TRUE(info.ReadVersionInfo(nullptr));

    EXPECT_EQ(info.GetStringValue("ProductVersion"), "1.0");
    EXPECT_EQ(info.GetStringValue("FileVersion"), "1.2");
    // Lookup ignores case; an unknown name gives an empty string.
    EXPECT_EQ(info.GetStringValue("productversion"), "1.0");
    EXPECT_EQ(info.GetStringValue("NoSuchValue"), "");

    EXPECT_EQ(info.GetLanguage(), 0x0409);
    EXPECT_EQ(info.GetCodePage(), 0x04B0);

    const FixedFileInfo& fixed = info.GetFixedInfo();
    EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
    // The high 16 bits hold the first number and the low 16 bits the second, so (1 << 16) | 2
    // reads as 1.2.
    EXPECT_EQ(fixed.dwFileVersionMS, (1u << 16) | 2u);
    EXPECT_EQ(fixed.dwFileVersionLS, 0u);
    EXPECT_EQ(fixed.dwProductVersionMS, (1u << 16) | 2u);
    EXPECT_EQ(fixed.dwProductVersionLS, 0u);
    // Thirteen 32-bit fields with no padding.
    static_assert(sizeof(FixedFileInfo) == 13 * sizeof(std::uint32_t));
}

TEST(FileVersionInfoTest, NothingReadGivesEmptyValues) {
    CFileVersionInfo unread;
    EXPECT_EQ(unread.GetStringValue("ProductVersion"), "");
    EXPECT_EQ(unread.GetCodePage(), 1252);

    // Only the program's own block is available; another module reads as no block at all,
    // also after a successful read of the program's block.
    CFileVersionInfo other;
    ASSERT_TRUE(other.ReadVersionInfo(nullptr));
    // The failed read of another module also discards what the earlier read loaded.
    EXPECT_FALSE(other.ReadVersionInfo("libother.so"));
    EXPECT_EQ(other.GetStringValue("ProductVersion"), "");
    EXPECT_EQ(other.GetFixedInfo().dwSignature, 0u);
    EXPECT_EQ(other.GetCodePage(), 1252);
}
