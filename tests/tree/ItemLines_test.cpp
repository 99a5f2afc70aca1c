#include <optional>

#include <gtest/gtest.h>

#include "TreeBuilder.h"
#include "tree/ItemTree.h"

namespace {

using Lines = std::vector<std::string>;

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
        {"A\td\t 7x\t-2\tignored", {"A", "d", 7, -2}},
        {"A\td\tnone\t+3", {"A", "d", 0, 3}},
        {"", {"", "", 0, 0}},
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
