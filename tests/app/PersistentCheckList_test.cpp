/*
 * Checks how a PersistentCheckList moves its entries to and from the profile. PersistItems(true)
 * writes ItemCount and one ItemN string per entry under the list's section, prefixing a check
 * state of 1 or 2 as that byte. PersistItems(false) rebuilds the entries from those keys. The
 * member GetCheckedItems, the free GetCheckedItems that reads the store by section, and
 * DiffersFrom are checked against the same stored or built lists.
 */
#include "app/PersistentCheckList.h"

#include "platform/Profile.h"
#include "support/ProfileHome.h"

namespace {

using PersistentCheckListTest = ProfileHomeTest;

// Builds a list that has a window and a section, giving each text the check state paired with it
// through the index AddString returns; a state of 0 leaves the entry unchecked.
PersistentCheckList ListOf(const std::string& section,
                           const std::vector<std::pair<std::string, int>>& entries) {
    PersistentCheckList list;
    list.m_strSection = section;
    list.m_bHasWindow = true;
    for (const auto& [text, check] : entries)
        list.SetCheck(list.AddString(text), check);
    return list;
}

// The entries are written ordered ignoring letter case, so lowercase "solaris" lands between
// "Linux" and "Windows NT"; state 0 writes the bare text, while 1 and 2 prefix \x01 and \x02.
TEST_F(PersistentCheckListTest, SavesSortedEntriesWithCheckPrefixes) {
    PersistentCheckList list = ListOf("AlertList", {{"Windows NT", 0},
                                                    {"Linux", 1},
                                                    {"solaris", 2},
                                                    {"BSD", 0},
                                                    {"AIX", 0},
                                                    {"HP-UX", 0},
                                                    {"IRIX", 0}});
    list.PersistItems(true);
    EXPECT_EQ(GetProfileInt("AlertList", "ItemCount", -1), 7);
    const char* expected[] = {"AIX",       "BSD",         "HP-UX",     "IRIX",
                              "\x01Linux", "\x02solaris", "Windows NT"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(GetProfileString("AlertList", "Item" + std::to_string(i), "?"), expected[i]);
}

// ItemCount 6 limits the read to Item0 through Item5, and all of these are skipped: the empty
// Item1, the missing Item3, the non-string Item5, the zero-padded Item05 and Item6 past the count.
// ITEM4 is found despite its letter case, leaving three entries that the load sorts and splits
// back into text and state.
TEST_F(PersistentCheckListTest, LoadSkipsWhatIsMissingEmptyOrBeyondTheCount) {
    WriteProfileInt("ExcludeList", "ItemCount", 6);
    WriteProfileString("ExcludeList", "Item0", "zeta");
    WriteProfileString("ExcludeList", "Item1", "");
    WriteProfileString("ExcludeList", "Item2", "\x02Gamma");
    // Item3 is missing
    WriteProfileString("ExcludeList", "ITEM4",
                       "\x01"
                       "alpha");
    WriteProfileString("ExcludeList", "Item05", "\x01not an index");
    WriteProfileString("ExcludeList", "Item6", "\x01stale");
    WriteProfileInt("ExcludeList", "Item5", 1);  // not a string

    PersistentCheckList list;
    list.m_strSection = "ExcludeList";
    list.m_bHasWindow = true;
    list.PersistItems(false);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetText(0), "alpha");
    EXPECT_EQ(list.GetCheck(0), PersistentCheckList::Checked);
    EXPECT_EQ(list.GetText(1), "Gamma");
    EXPECT_EQ(list.GetCheck(1), PersistentCheckList::Indeterminate);
    EXPECT_EQ(list.GetText(2), "zeta");
    EXPECT_EQ(list.GetCheck(2), PersistentCheckList::Unchecked);

    // With and without a window only the checked entry counts.
    std::vector<std::string> checked{"old"};
    // The member version drops what the vector held before, returns the count and leaves out the
    // indeterminate Gamma.
    EXPECT_EQ(list.GetCheckedItems(checked), 1);
    EXPECT_EQ(checked, std::vector<std::string>{"alpha"});
    // The free function reads the same section straight from the profile and agrees with the
    // loaded list.
    EXPECT_EQ(GetCheckedItems("ExcludeList"), std::vector<std::string>{"alpha"});
}

// Writing seven entries after ten rewrites ItemCount but leaves Item7 to Item9 in the profile, and
// the reader stops at the count. Neither list sets m_bHasWindow, so persisting also works without
// one.
TEST_F(PersistentCheckListTest, ShrinkingLeavesStaleValuesUnread) {
    PersistentCheckList ten;
    ten.m_strSection = "AlertList";
    for (int i = 0; i < 10; ++i)
        ten.SetCheck(ten.AddString("k" + std::to_string(i)), 1);
    ten.PersistItems(true);
    // Deleting from the highest index down keeps the indices still to be deleted valid.
    for (int i = 9; i >= 7; --i)
        ten.DeleteString(i);
    ten.PersistItems(true);

    EXPECT_EQ(GetProfileInt("AlertList", "ItemCount", -1), 7);
    EXPECT_EQ(GetProfileString("AlertList", "Item9"), "\x01k9");
    PersistentCheckList seven;
    seven.m_strSection = "AlertList";
    seven.PersistItems(false);
    EXPECT_EQ(seven.GetCount(), 7);
    EXPECT_EQ(GetCheckedItems("AlertList").size(), 7u);
}

// With an empty m_strSection the section name becomes "CheckList" followed by m_nControlId, and
// PersistItems uses that name; the windowless list below loads its one entry through the same
// fallback.
TEST_F(PersistentCheckListTest, ListWithoutSectionUsesItsControlId) {
    PersistentCheckList list = ListOf("", {{"one", 1}});
    list.m_nControlId = 1015;
    EXPECT_EQ(list.SectionName(), "CheckList1015");
    list.PersistItems(true);
    EXPECT_EQ(GetProfileString("CheckList1015", "Item0"), "\x01one");

    PersistentCheckList windowless;
    windowless.m_nControlId = 1015;
    std::vector<std::string> checked;
    EXPECT_EQ(windowless.GetCheckedItems(checked), 0);  // the store read has no fallback
    windowless.PersistItems(false);
    EXPECT_EQ(windowless.GetCount(), 1);
}

// With m_bPersist false both directions do nothing: no ItemCount is written and the read leaves
// the existing entry in place.
TEST_F(PersistentCheckListTest, NothingMovesWhilePersistIsOff) {
    PersistentCheckList list = ListOf("AlertList", {{"one", 1}});
    list.m_bPersist = false;
    list.PersistItems(true);
    list.PersistItems(false);
    EXPECT_EQ(GetProfileInt("AlertList", "ItemCount", -1), -1);
    EXPECT_EQ(list.GetCount(), 1);
}

// With ItemCount at the int maximum the reader still finds Item0 and the distant Item2000000000
// and returns only those two; a negative count yields nothing.
TEST_F(PersistentCheckListTest, HugeItemCountReadsOnlyWhatIsThere) {
    WriteProfileInt("AlertList", "ItemCount", 0x7FFFFFFF);
    WriteProfileString("AlertList", "Item0",
                       "\x01"
                       "first");
    WriteProfileString("AlertList", "Item2000000000",
                       "\x01"
                       "far");
    EXPECT_EQ(GetCheckedItems("AlertList"), (std::vector<std::string>{"first", "far"}));
    WriteProfileInt("AlertList", "ItemCount", -3);
    EXPECT_TRUE(GetCheckedItems("AlertList").empty());
}

// Only checked entries take part, in sorted order (BSD, Linux), compared position by position with
// the other vector and ignoring letter case, so a different length or order counts as a
// difference.
TEST_F(PersistentCheckListTest, DiffersFromComparesCheckedEntriesByPosition) {
    const PersistentCheckList list =
        ListOf("AlertList", {{"Linux", 1}, {"BSD", 1}, {"AIX", 2}, {"HP-UX", 0}});
    const struct {
        std::vector<std::string> other;
        bool differs;
    } cases[] = {
        {{"BSD", "Linux"}, false},
        {{"bsd", "LINUX"}, false},            // letter case does not count
        {{"BSD"}, true},                      // one fewer
        {{"BSD", "Linux", "Solaris"}, true},  // one more
        {{"Linux", "BSD"}, true},             // compared by position
        {{"BSD", "AIX"}, true},               // indeterminate is not checked
    };
    for (const auto& c : cases)
        EXPECT_EQ(list.DiffersFrom(c.other), c.differs) << c.other.size();
}

}  // namespace
