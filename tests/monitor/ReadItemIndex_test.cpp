#include "monitor/ReadItemIndex.h"

#include <clocale>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(ReadItemIndexTest, MarksNewItemsWithAnOldReadKeyIgnoringLetterCase) {
    ReadItemIndex index;
    index.AddReadItem("Folder|Item", "<p>Page</p>");
    index.AddReadItem("Folder|Item", "<P>PAGE</P>");  // the same key twice: two marks
    index.AddReadItem("Folder|Other", "");
    // Long paths fold eight bytes at a time: capitals on every position of a word and a tail.
    index.AddReadItem("ADVISORIES|AZ-@[`{|ZZZZZZZ-0001", "x");
    const std::pair<const char*, const char*> newItems[] = {
        {"Folder|Item", "<p>Changed</p>"},         // same path, other data
        {"FOLDER|item", "<p>page</p>"},            // read
        {"Folder|Item", "<p>Page</p>"},            // read: the second mark of its key
        {"Folder|Other", ""},                      // read, without data
        {"Folder", ""},                            // never read
        {"advisories|az-@[`{|zzzzzzz-0001", "X"},  // read
    };
    for (const auto& [path, data] : newItems)
        index.AddNewItem(path, data);
    EXPECT_EQ(index.MatchNewItems(), (std::vector<bool>{false, true, true, true, false, true}));
    EXPECT_TRUE(index.UnmatchedReadItems().empty());
}

using Keys = std::vector<std::pair<std::string, std::string>>;

struct CountCase {
    const char* name;
    Keys oldRead;
    Keys newItems;
    std::vector<bool> read;
    Keys unmatched;
};

class ReadItemCountTest : public ::testing::TestWithParam<CountCase> {};

// Records that repeat a path and data keep as many read marks as the user gave them: the k-th
// old read item with a key marks the k-th new item with it, and the rest stay over.
TEST_P(ReadItemCountTest, TheKthOldMarkGoesToTheKthNewItem) {
    const CountCase& c = GetParam();
    ReadItemIndex index;
    for (const auto& [path, data] : c.oldRead)
        index.AddReadItem(path, data);
    for (const auto& [path, data] : c.newItems)
        index.AddNewItem(path, data);
    EXPECT_EQ(index.MatchNewItems(), c.read);
    Keys unmatched;
    for (const ItemKey& key : index.UnmatchedReadItems())
        unmatched.emplace_back(key.path, key.data);
    EXPECT_EQ(unmatched, c.unmatched);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadItemCountTest,
    ::testing::Values(
        CountCase{"TwoReadTwoBack",
                  {{"F|A", "d"}, {"F|A", "d"}},
                  {{"F|A", "d"}, {"F|A", "d"}},
                  {true, true},
                  {}},
        CountCase{"OneReadOfTwo", {{"F|A", "d"}}, {{"F|A", "d"}, {"F|A", "d"}}, {true, false}, {}},
        CountCase{
            "TwoReadOneBack", {{"F|A", "d"}, {"F|A", "d"}}, {{"F|A", "d"}}, {true}, {{"F|A", "d"}}},
        CountCase{"OtherKeysBetween",
                  {{"F|A", "d"}, {"F|B", "e"}, {"f|a", "D"}},
                  {{"F|A", "d"}, {"F|A", "x"}, {"F|B", "e"}, {"F|A", "D"}, {"F|A", "d"}},
                  {true, false, true, true, false},
                  {}},
        CountCase{"NothingBack",
                  {{"F|A", "d"}, {"G", ""}},
                  {{"F", ""}},
                  {false},
                  {{"F|A", "d"}, {"G", ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Pages are compared in memory order, but the mark still goes to the first new item.
TEST(ReadItemIndexTest, TheFirstNewItemIsReadWhereverItsPageLies) {
    const std::string pages = "pagepage";
    const std::string_view early(pages.data(), 4), late(pages.data() + 4, 4);
    ReadItemIndex index;
    index.AddReadItem("F|I", "PAGE");
    index.AddNewItem("F|I", late);
    index.AddNewItem("F|I", early);
    EXPECT_EQ(index.MatchNewItems(), (std::vector<bool>{true, false}));
}

// Thousands of pages are compared on two threads; every answer must still be the right one.
TEST(ReadItemIndexTest, ThousandsOfItemsAreMatchedOneByOne) {
    const int count = 6000;
    std::vector<std::string> oldPages, newPages;
    for (int i = 0; i < count; ++i) {
        oldPages.push_back("<p>advisory " + std::to_string(i) + "</p>");
        newPages.push_back(i % 7 == 3 ? "<p>changed</p>"
                                      : "<P>ADVISORY " + std::to_string(i) + "</P>");
    }
    ReadItemIndex index;
    for (int i = 0; i < count; i += 2)
        index.AddReadItem("F|" + std::to_string(i), oldPages[i]);
    std::vector<bool> expected;
    for (int i = 0; i < count; ++i) {
        index.AddNewItem("f|" + std::to_string(i), newPages[i]);
        expected.push_back(i % 2 == 0 && i % 7 != 3);
    }
    EXPECT_EQ(index.MatchNewItems(), expected);
}

TEST(ReadItemIndexTest, WithoutReadItemsNoNewItemIsRead) {
    ReadItemIndex index;
    index.AddNewItem("A", "");
    index.AddNewItem("B", "b");
    EXPECT_EQ(index.MatchNewItems(), (std::vector<bool>{false, false}));
}

TEST(ReadItemIndexTest, FoldsLettersBeyondAscii) {
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "C.UTF-8"))
        GTEST_SKIP() << "no UTF-8 locale";
    ReadItemIndex index;
    index.AddReadItem(
        "\xC3\x9C"
        "bersicht|\xC3\x84rger",
        "d");  // Übersicht|Ärger
    index.AddNewItem(
        "\xC3\xBC"
        "BERSICHT|\xC3\xA4rger",
        "D");  // übERSICHT|ärger
    EXPECT_EQ(index.MatchNewItems(), std::vector<bool>{true});
    std::setlocale(LC_ALL, previous.c_str());
}

}  // namespace
