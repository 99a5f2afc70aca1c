/*
 * Tests for rebuilding the item tree from the contents page. UpdateContents downloads the page,
 * and RefreshTree builds one top-level folder from each RootFolder element and returns whether the
 * build completed. Address folders, item lists of SubLevels 1 and grouped lists of SubLevels 2
 * with a page template are built here. A format error stops the build with one message, while a
 * download error is thrown. In both cases the folders already built stay, and the user's Saved
 * folder is put back last. Read marks, open folders and the selection carry over to the new tree
 * when an item's path and data still match.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/InternetSession.h"
#include "support/MonitorFixture.h"

namespace {

using Lines = std::vector<std::string>;

class TreeRebuildTest : public MonitorTest {
protected:
    // Downloads the page and rebuilds the tree from it.
    bool Rebuild(const std::string& page, bool bSound = false) {
        ServeContents(page);
        EXPECT_TRUE(m_monitor->UpdateContents());
        return m_monitor->RefreshTree(bSound);
    }

    // A "Saved" folder with two items of the user's own, one read, one unread.
    void AddSavedItems() {
        CItemTree& tree = m_monitor->m_tree;
        // Image 1 on the folder and on "Kept unread" marks them unread, and image 0 on "Kept read"
        // marks it read. TreeLines prints these numbers after '='.
        HTREEITEM saved = tree.InsertItem("Saved", 1, 1);
        tree.SetItemData(saved, "saved default");
        tree.SetItemData(tree.InsertItem("Kept read", 0, 0, saved), "http://kept/read");
        tree.SetItemData(tree.InsertItem("Kept unread", 1, 1, saved), "<p>kept</p>");
    }

    std::string Data(const std::string& path) const {
        return m_monitor->m_tree.GetItemDataText(Item(path));
    }
};

// The Saved folder shows 1 because one of its items is unread.
const Lines kSavedLines = {"Saved=1", "Saved|Kept read=0", "Saved|Kept unread=1"};

// The first list is taken by value, so the caller's list is left unchanged.
Lines Append(Lines lines, const Lines& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

TEST_F(TreeRebuildTest, AddressFoldersThenANewSavedFolder) {
    // Both "&amp;" and "%26" in a folder address become '&' in the item data, as the checks on One
    // and Two show.
    EXPECT_TRUE(Rebuild(ContentsPage("<SavedDefault>mine.html</SavedDefault>" +
                                     AddressFolder("One", "http://a/?x=1&amp;y=2") +
                                     AddressFolder("Two", "http://b/?x=1%26y=2"))));
    // A Saved folder is created when none exists, with image 0 and the SavedDefault text as its
    // data.
    EXPECT_EQ(TreeLines(), (Lines{"One=1", "Two=1", "Saved=0"}));
    EXPECT_EQ(Data("One"), "http://a/?x=1&y=2");
    EXPECT_EQ(Data("Two"), "http://b/?x=1&y=2");
    EXPECT_EQ(Data("Saved"), "mine.html");
    EXPECT_EQ(m_monitor->m_tree.GetDropFolder(), Item("Saved"));
    EXPECT_TRUE(m_monitor->m_messages.empty());
}

TEST_F(TreeRebuildTest, ElementNamesIgnoreLetterCaseAndSubLevelsReadLikeAtoi) {
    EXPECT_TRUE(
        Rebuild(ContentsPage("<DEFAULT>d.html</DEFAULT><rootfolder><NAME>A</NAME>"
                             "<sublevels> 0 apples</sublevels><url>u</url></rootfolder>")));
    EXPECT_EQ(TreeLines(), (Lines{"A=1", "Saved=0"}));
    EXPECT_EQ(m_monitor->m_strDefault, "d.html");
}

TEST_F(TreeRebuildTest, ItemListFolderOfSubLevelOne) {
    Serve("/list.xml",
          "<?xml?><Items><Item><Title>First</Title><Link>http://1</Link></Item>"
          "<Item><Title>Second</Title><Link>http://2</Link></Item></Items>");
    EXPECT_TRUE(
        Rebuild(ContentsPage("<RootFolder><Name>News</Name><SubLevels>1</SubLevels>"
                             "<LoadURL>" +
                             Url("/list.xml") +
                             "?a=1&amp;b=2</LoadURL>"
                             "<ItemName>Title</ItemName><ItemURL>Link</ItemURL>"
                             "<Default>news.html</Default></RootFolder>")));
    EXPECT_EQ(TreeLines(), (Lines{"News=1", "News|First=1", "News|Second=1", "Saved=0"}));
    EXPECT_EQ(Data("News"), "news.html");
    EXPECT_EQ(Data("News|Second"), "http://2");
}

// "/records" and "/template" are replaced by GroupedFolder with real addresses.
const std::string kGroupedFolder =
    "<RootFolder><Name>Advisories</Name><SubLevels>2</SubLevels><FilterItem>yes</FilterItem>"
    "<LoadURL>/records</LoadURL><ItemRoot>Advisory</ItemRoot><Default>adv.html</Default>"
    "<ItemName>Title</ItemName><GroupBy>Platform</GroupBy><TemplateURL>/template</TemplateURL>"
    "</RootFolder>";

std::string GroupedFolder(const std::string& loadUrl, const std::string& templateUrl) {
    std::string folder = kGroupedFolder;
    // 8 and 9 are the lengths of "/records" and "/template", so each replace swaps out exactly the
    // first occurrence.
    folder.replace(folder.find("/records"), 8, loadUrl);
    folder.replace(folder.find("/template"), 9, templateUrl);
    return folder;
}

// Groups appear in the order the records first give their Platform, so Linux comes before BSD.
// Each group folder takes the folder's Default, and each item is the template with %Title% filled
// in. Because FilterItem is "yes", the folder becomes the alert folder.
TEST_F(TreeRebuildTest, GroupedFolderOfSubLevelTwoBecomesTheAlertFolder) {
    Serve("/records",
          "<?xml?><List><Advisory><Platform>Linux</Platform><Title>kernel</Title>"
          "</Advisory><Advisory><Platform>BSD</Platform><Title>ssh</Title>"
          "</Advisory></List>");
    Serve("/template", "<h1>%Title%</h1>\n");
    EXPECT_TRUE(Rebuild(ContentsPage(GroupedFolder(Url("/records"), Url("/template")))));
    EXPECT_EQ(TreeLines(), (Lines{"Advisories=1", "Advisories|Linux=1", "Advisories|Linux|kernel=1",
                                  "Advisories|BSD=1", "Advisories|BSD|ssh=1", "Saved=0"}));
    EXPECT_EQ(Data("Advisories|BSD"), "adv.html");
    EXPECT_EQ(Data("Advisories|BSD|ssh"), "<h1>ssh</h1>\n");
    EXPECT_EQ(m_monitor->m_strAlertFolder, "Advisories");
}

struct FormatErrorCase {
    const char* name;
    std::string folder;  // the second "RootFolder" element
    const char* message;
    Lines tree;  // the top level afterwards, before the kept "Saved" folder
};

class TreeRebuildFormatTest : public TreeRebuildTest,
                              public ::testing::WithParamInterface<FormatErrorCase> {};

// The first folder is built, the second stops the rebuild with its message; the version
// notice and the alert steps do not run, and the user's "Saved" folder is back as it was.
TEST_P(TreeRebuildFormatTest, StopsWithTheDetailAndKeepsTheSavedFolder) {
    // The Version elements come before the folders. Exactly one message, the format error, shows
    // that the version notice did not run.
    const FormatErrorCase& c = GetParam();
    Serve("/empty", "no elements here");
    AddSavedItems();
    EXPECT_FALSE(
        Rebuild(ContentsPage("<Version>9</Version><VersionText>New</VersionText>"
                             "<VersionURL>v</VersionURL>" +
                             AddressFolder("First", "http://first") + c.folder)));
    ASSERT_EQ(m_monitor->m_messages.size(), 1u);
    EXPECT_EQ(m_monitor->m_messages[0].text, c.message);
    EXPECT_EQ(m_monitor->m_messages[0].caption, "Error");
    EXPECT_EQ(m_monitor->m_messages[0].icon, MessageIcon::Error);
    // The folders built before the error stay, and the Saved folder follows them.
    EXPECT_EQ(TreeLines(), Append(c.tree, kSavedLines));
    EXPECT_EQ(Data("Saved|Kept unread"), "<p>kept</p>");
    EXPECT_EQ(m_monitor->m_tree.GetDropFolder(), Item("Saved"));
}

std::string Folder(const std::string& children) {
    return "<RootFolder>" + children + "</RootFolder>";
}

// Only NoName leaves no "Second" entry. In every other case the folder is already in the tree,
// under its name, when its check fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, TreeRebuildFormatTest,
    ::testing::Values(
        FormatErrorCase{"NoName",
                        Folder("<SubLevels>0</SubLevels><URL>u</URL>"),
                        "Contents page improperly formatted (No Name).  Please contact "
                        "technical support",
                        {"First=1"}},
        FormatErrorCase{"NoSubLevels",
                        Folder("<Name>Second</Name><URL>u</URL>"),
                        "Contents page improperly formatted (Missing sublevel for Second).  "
                        "Please contact technical support",
                        {"First=1", "Second=1"}},
        FormatErrorCase{"EmptySubLevelsNeedsUrl",
                        Folder("<Name>Second</Name><SubLevels></SubLevels>"),
                        "Contents page improperly formatted (SubLevels 0: URL).  Please "
                        "contact technical support",
                        {"First=1", "Second=1"}},
        FormatErrorCase{"SubLevelOneWithoutItemUrl",
                        Folder("<Name>Second</Name><SubLevels>1</SubLevels><LoadURL>l</LoadURL>"
                               "<ItemName>n</ItemName><Default>d</Default>"),
                        "Contents page improperly formatted (SubLevels 1: Second).  Please "
                        "contact technical support",
                        {"First=1", "Second=1"}},
        FormatErrorCase{"SubLevelTwoWithoutTemplate",
                        Folder("<Name>Second</Name><SubLevels>2</SubLevels><LoadURL>l</LoadURL>"
                               "<ItemRoot>r</ItemRoot><Default>d</Default><ItemName>n</ItemName>"
                               "<GroupBy>g</GroupBy>"),
                        "Contents page improperly formatted (SubLevels 2: Second).  Please "
                        "contact technical support",
                        {"First=1", "Second=1"}},
        FormatErrorCase{"BadSubLevel",
                        Folder("<Name>Second</Name><SubLevels>3</SubLevels>"),
                        "Contents page improperly formatted (bad sublevel).  Please contact "
                        "technical support",
                        {"First=1", "Second=1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// An item list with no elements at all is reported with the Template message. The folder is
// already in place with its Default data.
TEST_F(TreeRebuildTest, ItemListWithoutElementsIsATemplateError) {
    Serve("/empty", "no prolog, no elements");
    Serve("/template", "t");
    AddSavedItems();
    EXPECT_FALSE(Rebuild(ContentsPage(GroupedFolder(Url("/empty"), Url("/template")))));
    EXPECT_EQ(m_monitor->MessageTexts(), (Lines{"Contents page improperly formatted (Template "
                                                "Acces).  Please contact technical support"}));
    EXPECT_EQ(TreeLines(), Append({"Advisories=1"}, kSavedLines));
    EXPECT_EQ(Data("Advisories"), "adv.html");
}

// The alert folder is set from FilterItem, written here in capitals, even though the folder then
// fails for lack of a LoadURL and the rest.
TEST_F(TreeRebuildTest, FilterItemCountsEvenWhenTheFolderFails) {
    m_monitor->m_strAlertFolder = "Before";
    EXPECT_FALSE(
        Rebuild(ContentsPage(Folder("<Name>Alerts</Name><SubLevels>2</SubLevels>"
                                    "<FilterItem>YES</FilterItem>"))));
    EXPECT_EQ(m_monitor->m_strAlertFolder, "Alerts");
    // A folder whose build stopped before its data was attached has none.
    EXPECT_EQ(m_monitor->m_tree.GetItemData(Item("Alerts")), std::nullopt);
}

// The records address points at port 1 on the local host, so the download of the second folder
// fails.
TEST_F(TreeRebuildTest, DownloadErrorMidRebuildLeavesWithTheSavedFolderIntact) {
    AddSavedItems();
    ServeContents(ContentsPage(AddressFolder("First", "http://first") +
                               GroupedFolder("http://127.0.0.1:1/records", Url("/template"))));
    // UpdateContents fetches only the contents page, so it succeeds. The failure comes later,
    // inside RefreshTree.
    ASSERT_TRUE(m_monitor->UpdateContents());
    // A download failure escapes as a DownloadError, with no message box. Both top folders stay,
    // and the Saved folder keeps its items and data.
    EXPECT_THROW(m_monitor->RefreshTree(true), DownloadError);
    EXPECT_EQ(TreeLines(), Append({"First=1", "Advisories=1"}, kSavedLines));
    EXPECT_EQ(Data("Saved"), "saved default");
    EXPECT_EQ(Data("Saved|Kept read"), "http://kept/read");
    EXPECT_EQ(m_monitor->m_tree.GetDropFolder(), Item("Saved"));
}

TEST_F(TreeRebuildTest, SavedFolderSurvivesEveryRebuildAsTheLastItem) {
    AddSavedItems();
    const std::string page = ContentsPage(AddressFolder("One", "http://one"));
    // Three rebuilds in a row still leave exactly one Saved folder, last, with both of its items.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Rebuild(page));
    EXPECT_EQ(TreeLines(), Append({"One=1"}, kSavedLines));
    EXPECT_EQ(Data("Saved"), "saved default");
}

TEST_F(TreeRebuildTest, ReadMarksSurviveUntilTheDataChanges) {
    Serve("/list.xml",
          "<?xml?><I><N>Same</N><U>http://same</U><N>Changing</N><U>http://old</U>"
          "<N>Unread</N><U>http://unread</U></I>");
    const std::string page = ContentsPage(
        "<RootFolder><Name>F</Name><SubLevels>1</SubLevels><LoadURL>" + Url("/list.xml") +
        "</LoadURL><ItemName>n</ItemName><ItemURL>u</ItemURL><Default>d</Default></RootFolder>");
    ASSERT_TRUE(Rebuild(page));
    CItemTree& tree = m_monitor->m_tree;
    // Status 0 marks the item read, the same state a reader would leave it in.
    tree.SetItemStatus(Item("F|Same"), 0, 0, false, 0);
    tree.SetItemStatus(Item("F|Changing"), 0, 0, false, 0);
    // Letter case does not matter for the match; a changed address does.
    Serve("/list.xml",
          "<?xml?><I><N>SAME</N><U>HTTP://SAME</U><N>Changing</N><U>http://new</U>"
          "<N>Unread</N><U>http://unread</U></I>");
    ASSERT_TRUE(Rebuild(page));
    // SAME stays read because its name and address match without letter case. Changing is unread
    // again because its address changed.
    EXPECT_EQ(TreeLines(), (Lines{"F=1", "F|SAME=0", "F|Changing=1", "F|Unread=1", "Saved=0"}));
    // Once everything below it is read, so is the folder.
    tree.SetItemStatus(Item("F|Changing"), 0, 0, false, 0);
    tree.SetItemStatus(Item("F|Unread"), 0, 0, false, 0);
    ASSERT_TRUE(Rebuild(page));
    // With every child read, the folder itself shows 0.
    EXPECT_EQ(TreeLines(), (Lines{"F=0", "F|SAME=0", "F|Changing=0", "F|Unread=0", "Saved=0"}));
}

TEST_F(TreeRebuildTest, NothingToBuildFromLeavesTheTreeAlone) {
    AddSavedItems();
    // No contents page has been fetched yet, so RefreshTree returns false and leaves the tree as
    // it is.
    EXPECT_FALSE(m_monitor->RefreshTree(false));  // no contents text yet
    // A rejected page with text but no element, as the settings path may rebuild from.
    ServeContents("<html><body>Service unavailable</body></html>");
    EXPECT_FALSE(m_monitor->FetchContents());
    // The message list is cleared of whatever the rejected fetch reported, so the check below
    // concerns only RefreshTree.
    m_monitor->m_messages.clear();
    EXPECT_FALSE(m_monitor->RefreshTree(false));
    EXPECT_EQ(TreeLines(), kSavedLines);
    EXPECT_TRUE(m_monitor->m_messages.empty());
}

// The open folders and the selected item are found again by path and data, as read marks
// are; the pane keeps its page. What no longer exists is neither open nor selected.
TEST_F(TreeRebuildTest, RebuildKeepsTheUsersPlaceWhereItStillIs) {
    // The list nests X under Sub through an inner L, and dataOfB sets the address of B.
    const auto page = [this](const std::string& dataOfB) {
        Serve("/list",
              "<?xml?><L><n>A</n><u>http://a</u><n>Sub</n><u>sub.html</u><L><n>X</n>"
              "<u>http://x</u></L><n>B</n><u>" +
                  dataOfB + "</u></L>");
        return ContentsPage("<RootFolder><Name>F</Name><SubLevels>1</SubLevels><LoadURL>" +
                            Url("/list") +
                            "</LoadURL><ItemName>n</ItemName><ItemURL>u</ItemURL>"
                            "<Default>f.html</Default></RootFolder>");
    };
    CItemTree& tree = m_monitor->m_tree;
    ASSERT_TRUE(Rebuild(page("http://b")));
    tree.Expand(Item("F"), true);
    tree.Expand(Item("F|Sub"), true);
    tree.SelectItem(Item("F|B"));
    ASSERT_EQ(m_monitor->m_hShownItem, Item("F|B"));
    // The pane's navigation count so far. It must not grow, because a rebuild keeps the page that
    // is shown.
    const size_t navigations = m_monitor->m_content.size();

    ASSERT_TRUE(Rebuild(page("http://b")));
    EXPECT_TRUE(tree.IsItemExpanded(Item("F")));
    EXPECT_TRUE(tree.IsItemExpanded(Item("F|Sub")));
    EXPECT_EQ(tree.GetSelectedItem(), Item("F|B"));
    EXPECT_EQ(m_monitor->m_hShownItem, Item("F|B"));
    EXPECT_EQ(m_monitor->m_content.size(), navigations);

    tree.Expand(Item("F|Sub"), false);
    ASSERT_TRUE(Rebuild(page("HTTP://B")));  // data compare without letter case
    EXPECT_FALSE(tree.IsItemExpanded(Item("F|Sub")));
    EXPECT_EQ(tree.GetSelectedItem(), Item("F|B"));

    // With B's address changed, no item matches the old selection, so nothing is selected or
    // shown, and the pane is not navigated.
    ASSERT_TRUE(Rebuild(page("http://b/changed")));
    EXPECT_TRUE(tree.IsItemExpanded(Item("F")));
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    EXPECT_EQ(m_monitor->m_hShownItem, nullptr);
    EXPECT_EQ(m_monitor->m_content.size(), navigations);
}

}  // namespace
