#include <optional>
#include <sstream>
#include <utility>

#include <gtest/gtest.h>

#include "TreeBuilder.h"
#include "tree/ItemTree.h"

namespace {

using Lines = std::vector<std::string>;

// One item of a tree built level by level, so that names may hold "|" and TAB.
struct Node {
    Node(int d, std::string n, std::string text = "", int i = 1)
        : depth(d), name(std::move(n)), data(std::move(text)), image(i) {}
    int depth;
    std::string name;
    std::string data;
    int image;
};

void BuildNodes(CItemTree& tree, const std::vector<Node>& nodes) {
    std::vector<HTREEITEM> parents{TVI_ROOT};
    for (const Node& node : nodes) {
        parents.resize(node.depth + 1);
        const HTREEITEM item = tree.InsertItem(node.name, node.image, node.image, parents.back());
        tree.SetItemData(item, node.data);
        parents.push_back(item);
    }
}

// Every item in pre-order with its depth, name, data and images, for comparisons.
std::vector<std::string> Dump(const CItemTree& tree) {
    std::vector<std::string> dump;
    tree.ForEachItemWithPath(tree.GetRootItem(), [&](HTREEITEM item, std::string_view) {
        int depth = 0;
        for (HTREEITEM up = tree.GetParentItem(item); up; up = tree.GetParentItem(up))
            ++depth;
        std::ostringstream line;
        line << depth << " [" << tree.GetItemText(item) << "] [" << tree.GetItemDataText(item)
             << "] " << tree.GetItemImage(item) << "/" << tree.GetItemSelectedImage(item);
        dump.push_back(line.str());
    });
    return dump;
}

TEST(ItemLinesTest, WriteGivesPreOrderLinesWithEmptyDataForNone) {
    CItemTree tree;
    Build(tree, {{"F", 1, "http://f"}, {"F|A", 1, ""}, {"F|B", 0}, {"G", 2, "text"}});
    Lines lines = {"stale"};
    EXPECT_EQ(tree.WriteItemLines(lines, TVI_ROOT), 4);
    EXPECT_EQ(lines, (Lines{"F\thttp://f\t1\t1", "F|A\t\t1\t1", "F|B\t\t0\t0", "G\ttext\t2\t2"}));
}

TEST(ItemLinesTest, WriteFromAnItemTakesItItsSubtreeAndFollowingSiblings) {
    CItemTree tree;
    Build(tree, {{"News"}, {"News|X"}, {"Saved"}, {"Saved|Kept", 0, "k"}, {"Later"}});
    Lines lines = {"before"};
    EXPECT_EQ(tree.WriteItemLines(lines, ItemAt(tree, "Saved")), 4);
    EXPECT_EQ(lines, (Lines{"before", "Saved\t\t0\t0", "Saved|Kept\tk\t0\t0", "Later\t\t0\t0"}));
    EXPECT_EQ(tree.WriteItemLines(lines, nullptr), 0);
    EXPECT_EQ(lines.size(), 4u);

    CItemTree empty;
    EXPECT_EQ(empty.WriteItemLines(lines, TVI_ROOT), 0);
    EXPECT_TRUE(lines.empty());
}

TEST(ItemLinesTest, ReadRebuildsTheTreeFromDepthsAfterExistingItems) {
    CItemTree source;
    Build(source, {{"F", 0}, {"F|A", 1, "a"}, {"F|A|Deep", 2, "d"}, {"F|B", 1}, {"G", 0, ""}});
    Lines lines;
    source.WriteItemLines(lines, TVI_ROOT);

    CItemTree tree;
    Build(tree, {{"Existing"}});
    EXPECT_EQ(tree.ReadItemLines(lines), 5);
    Lines reread;
    tree.WriteItemLines(reread, ItemAt(tree, "F"));
    EXPECT_EQ(reread, lines);
    EXPECT_EQ(tree.GetItemText(tree.GetRootItem()), "Existing");
    // Statuses come back as stored, and every read item carries data, empty or not.
    EXPECT_EQ(tree.GetItemImage(ItemAt(tree, "F")), 0);
    ASSERT_NE(tree.GetItemData(ItemAt(tree, "F|B")), std::nullopt);
    EXPECT_EQ(*tree.GetItemData(ItemAt(tree, "F|B")), "");
}

TEST(ItemLinesTest, ParseSplitsFourFieldsLikeTheReader) {
    struct Case {
        const char* line;
        ItemLine expected;
    };
    const Case cases[] = {
        {"A|B\thttp://x\t1\t2", {"A|B", "http://x", 1, 2}},
        {"A\t\t1\t1", {"A", "", 1, 1}},
        {"A", {"A", "", 0, 0}},
        {"A\tdata", {"A", "data", 0, 0}},
        {"A\td\t 7x\t-2", {"A", "d", 7, -2}},
        {"A\td\tnone\t+3", {"A", "d", 0, 3}},
        {"A\td\t7", {"A", "d", 7, 0}},
        {"", {"", "", 0, 0}},
        // The numbers are read from the end, so the data keeps its TABs.
        {"A\t<td>\t7 systems</td>\t1\t1", {"A", "<td>\t7 systems</td>", 1, 1}},
        {"A\tx\t2\t2\t0\t0", {"A", "x\t2\t2", 0, 0}},
        // An escaped path: its names come back as they were, joined as GetItemPath joins.
        {"F|A\\|B\\tC\\\\\td\t1\t2\t", {"F|A|B\tC\\", "d", 1, 2}},
    };
    for (const Case& c : cases) {
        const ItemLine parsed = CItemTree::ParseItemLine(c.line);
        EXPECT_EQ(parsed.path, c.expected.path) << c.line;
        EXPECT_EQ(parsed.data, c.expected.data) << c.line;
        EXPECT_EQ(parsed.image, c.expected.image) << c.line;
        EXPECT_EQ(parsed.selectedImage, c.expected.selectedImage) << c.line;
        CItemTree tree;
        tree.ReadItemLines({c.line});
        EXPECT_EQ(tree.GetItemImage(tree.GetRootItem()), c.expected.image) << c.line;
    }
}

TEST(ItemLinesTest, LineWithoutParentEntryHangsBelowTheDeepestKnownOne) {
    CItemTree tree;
    // A first line at depth 2 has no parent entry: it goes to the top level. Its child line
    // finds no entry at depth 3 either and hangs below it.
    tree.ReadItemLines({"a|b|Orphan\t\t1\t1", "a|b|Orphan|x|Child\t\t1\t1", "Top\t\t0\t0",
                        "Top|Kid\t\t0\t0", "Q|Late\t\t0\t0"});
    EXPECT_EQ(tree.GetItemPath(ItemAt(tree, "Orphan|Child")), "Orphan|Child");
    // A line hangs below the item inserted last one level up, whatever its path says.
    EXPECT_NE(ItemAt(tree, "Top|Late"), nullptr);
    EXPECT_EQ(tree.GetCount(), 5);
}

TEST(ItemLinesTest, LinesDeeperThanTheParentTableKeepTheirItems) {
    Lines lines;
    std::string path;
    for (int depth = 0; depth < 35; ++depth) {
        path += (depth ? "|" : "") + std::to_string(depth);
        lines.push_back(path + "\t\t1\t1");
    }
    CItemTree tree;
    EXPECT_EQ(tree.ReadItemLines(lines), 35);
    EXPECT_EQ(tree.GetCount(), 35);
    HTREEITEM item = tree.GetRootItem();
    for (int depth = 0; depth < 30; ++depth)
        item = tree.GetChildItem(item);
    // Depth 31 is the last the table places; deeper lines hang below the same parent.
    EXPECT_EQ(tree.GetItemText(item), "30");
    EXPECT_EQ(tree.GetChildCount(item), 4);
    EXPECT_EQ(tree.GetItemText(tree.GetChildAt(item, 3)), "34");
}

}  // namespace

namespace {

// What the reader cannot place from plain lines comes back whole through a save and a load:
// data with TABs, empty names at any level, names with "|", TAB or backslashes.
TEST(ItemLinesTest, EveryTreeComesBackAsItWas) {
    struct Case {
        const char* what;
        std::vector<Node> nodes;
    };
    const Case cases[] = {
        {"data with TABs",
         {{0, "Advisories", "http://a"},
          {1, "Page", "<table>\n\t<tr><td>\t7 systems</td></tr>\n</table>", 2},
          {1, "Ends like numbers", "text\t1\t1", 0}}},
        {"an empty group name below a folder",
         {{0, "Advisories"}, {1, ""}, {2, "First"}, {2, "Second"}, {1, "Linux"}, {2, "Third"}}},
        {"empty names at the top and at the end of a path",
         {{0, ""}, {1, "Below the empty one"}, {1, ""}, {0, "Next"}, {1, ""}}},
        {"names with the separator and TAB",
         {{0, "CVE-2026-0001 | Product"},
          {1, "a|b|c", "d|e"},
          {2, "tab\there"},
          {0, "plain"},
          {1, "back\\slash|bar\\"},
          {1, "\\t is not a TAB", "x"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CItemTree tree;
        BuildNodes(tree, c.nodes);
        Lines lines;
        tree.WriteItemLines(lines, TVI_ROOT);
        CItemTree loaded;
        loaded.ReadItemLines(lines);
        EXPECT_EQ(Dump(loaded), Dump(tree));
        Lines again;
        loaded.WriteItemLines(again, TVI_ROOT);
        EXPECT_EQ(again, lines);
    }
}

// Lines whose names hold neither "|" nor TAB are exactly the plain format; the others escape
// their names and end with one more TAB.
TEST(ItemLinesTest, OnlyNamesWithTheSeparatorOrTabAreEscaped) {
    CItemTree tree;
    BuildNodes(tree, {{0, "C:\\Temp\\x", "a\tb"},
                      {1, "", ""},
                      {0, "A|B", "d"},
                      {1, "Kid", "k"},
                      {0, "T\tab\\", ""}});
    Lines lines;
    tree.WriteItemLines(lines, TVI_ROOT);
    EXPECT_EQ(lines, (Lines{"C:\\Temp\\x\ta\tb\t1\t1", "C:\\Temp\\x|\t\t1\t1", "A\\|B\td\t1\t1\t",
                            "A\\|B|Kid\tk\t1\t1\t", "T\\tab\\\\\t\t1\t1\t"}));
}

TEST(ItemLinesTest, APathHasOneSeparatorPerLevel) {
    CItemTree tree;
    BuildNodes(tree, {{0, "F"}, {1, ""}, {2, "Item"}, {2, ""}, {0, ""}, {1, "x"}});
    Lines paths;
    tree.ForEachItemWithPath(tree.GetRootItem(), [&](HTREEITEM item, std::string_view path) {
        paths.emplace_back(path);
        EXPECT_EQ(tree.GetItemPath(item), path);
    });
    EXPECT_EQ(paths, (Lines{"F", "F|", "F||Item", "F||", "", "|x"}));
}

}  // namespace
