#include "content/ReadItemIndex.h"

#include <clocale>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(ReadItemIndexTest, FindsPathAndDataIgnoringLetterCaseOnce) {
    ReadItemIndex index;
    EXPECT_FALSE(index.Take("A", ""));
    index.Add("Folder|Item", "<p>Page</p>");
    index.Add("Folder|Item", "<P>PAGE</P>");  // the same key twice: both go with one item
    index.Add("Folder|Other", "");
    EXPECT_FALSE(index.Take("Folder|Item", "<p>Changed</p>"));
    EXPECT_TRUE(index.Take("FOLDER|item", "<p>page</p>"));
    EXPECT_FALSE(index.Take("Folder|Item", "<p>Page</p>"));
    EXPECT_TRUE(index.Take("Folder|Other", ""));
    EXPECT_FALSE(index.Take("Folder", ""));
    // Long paths fold eight bytes at a time: capitals on every position of a word and a tail.
    index.Add("ADVISORIES|AZ-@[`{|ZZZZZZZ-0001", "x");
    EXPECT_TRUE(index.Take("advisories|az-@[`{|zzzzzzz-0001", "X"));
}

TEST(ReadItemIndexTest, FoldsLettersBeyondAscii) {
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "C.UTF-8"))
        GTEST_SKIP() << "no UTF-8 locale";
    ReadItemIndex index;
    index.Add(
        "\xC3\x9C"
        "bersicht|\xC3\x84rger",
        "d");  // Übersicht|Ärger
    EXPECT_TRUE(
        index.Take("\xC3\xBC"
                   "BERSICHT|\xC3\xA4rger",
                   "D"));  // übERSICHT|ärger
    std::setlocale(LC_ALL, previous.c_str());
}

}  // namespace
