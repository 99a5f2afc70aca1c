#include "tree/ItemTree.h"

#include <clocale>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TreeBuilder.h"
#include "platform/Text.h"

namespace {

// Records what listeners hear.
struct Recorder : ItemTreeListener {
    std::vector<HTREEITEM> deleted;
    std::vector<HTREEITEM> selections;
    std::vector<HTREEITEM> changed;
    std::vector<std::pair<HTREEITEM, int>> inserting;
    int inserted = 0;
    int removedSubtrees = 0;
    int bulkBegins = 0;
    int bulkEnds = 0;
    void OnItemInserting(HTREEITEM parent, int row) override {
        inserting.emplace_back(parent, row);
    }
    void OnItemInserted(HTREEITEM) override { ++inserted; }
    void OnItemDeleted(HTREEITEM item) override { deleted.push_back(item); }
    void OnSubtreeRemoved(HTREEITEM) override { ++removedSubtrees; }
    void OnSelectionChanged(HTREEITEM item) override { selections.push_back(item); }
    void OnItemChanged(HTREEITEM item) override { changed.push_back(item); }
    void OnBulkChangeBegin() override { ++bulkBegins; }
    void OnBulkChangeEnd() override { ++bulkEnds; }
};

struct StatusCase {
    const char* name;
    std::vector<TreeEntry> tree;
    const char* target;
    int image;
    bool force;
    int threshold;
    std::vector<std::pair<const char*, int>> expected;  // path, image (= selected image)
};

// By name: the bytes of the struct, which the default printer shows, include its padding.
void PrintTo(const StatusCase& c, std::ostream* out) {
    *out << c.name;
}

class SetItemStatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(SetItemStatusTest, UpdatesItemChildrenAndAncestors) {
    const StatusCase& c = GetParam();
    CItemTree tree;
    Build(tree, c.tree);
    tree.SetItemStatus(ItemAt(tree, c.target), c.image, c.image, c.force, c.threshold);
    for (const auto& [path, image] : c.expected) {
        EXPECT_EQ(tree.GetItemImage(ItemAt(tree, path)), image) << path;
        EXPECT_EQ(tree.GetItemSelectedImage(ItemAt(tree, path)), image) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetItemStatusTest,
    ::testing::Values(
        StatusCase{"LastUnreadTurnsAncestorsRead",
                   {{"T", 1}, {"T|F", 1}, {"T|F|A", 1}, {"T|F|B", 0}, {"T|O", 0}},
                   "T|F|A",
                   0,
                   false,
                   0,
                   {{"T|F|A", 0}, {"T|F", 0}, {"T", 0}}},
        StatusCase{"AncestorWithOtherUnreadStaysUnread",
                   {{"T", 1}, {"T|F", 1}, {"T|F|A", 1}, {"T|O", 1}},
                   "T|F|A",
                   0,
                   false,
                   0,
                   {{"T|F", 0}, {"T", 1}}},
        StatusCase{"ReadOnFolderWithUnreadChildrenKeepsItUnread",
                   {{"F", 1}, {"F|A", 1}, {"F|B", 0}},
                   "F",
                   0,
                   false,
                   0,
                   {{"F", 1}, {"F|A", 1}, {"F|B", 0}}},
        StatusCase{"UnreadRaisesEveryAncestor",
                   {{"T", 0}, {"T|F", 0}, {"T|F|X", 0}},
                   "T|F|X",
                   1,
                   false,
                   0,
                   {{"T|F|X", 1}, {"T|F", 1}, {"T", 1}}},
        StatusCase{
            "AlertForcesUnreadAndAlertChildrenOnly",
            {{"T", 1}, {"T|F", 1}, {"T|F|A", 1}, {"T|F|A|G", 1}, {"T|F|B", 0}, {"T|F|C", 2}},
            "T|F",
            2,
            true,
            1,
            {{"T|F|A", 2}, {"T|F|A|G", 1}, {"T|F|B", 0}, {"T|F|C", 2}, {"T|F", 2}, {"T", 2}}},
        StatusCase{"ForcedChildrenDoNotRaiseTheItem",
                   {{"F", 0}, {"F|A", 2}, {"F|B", 0}},
                   "F",
                   1,
                   true,
                   3,
                   {{"F", 1}, {"F|A", 2}}},
        StatusCase{"AncestorTakesLargestChildWhenNotBelow",
                   {{"T", 1}, {"T|M", 2}, {"T|M|X", 2}, {"T|M|Y", 0}, {"T|Z", 1}},
                   "T|M|Y",
                   0,
                   false,
                   0,
                   {{"T|M", 2}, {"T", 2}}},
        StatusCase{"ImagesOutsideTheStatusesCount",
                   {{"T", 0}, {"T|A", 7}, {"T|B", 0}},
                   "T|B",
                   0,
                   false,
                   0,
                   {{"T", 7}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ItemTreeTest, SetItemStatusKeepsImageAndSelectedImageApart) {
    CItemTree tree;
    Build(tree, {{"T", 0}, {"T|X", 0}});
    tree.SetItemStatus(ItemAt(tree, "T|X"), 0, 2, false, 0);
    EXPECT_EQ(tree.GetItemImage(ItemAt(tree, "T")), 0);
    EXPECT_EQ(tree.GetItemSelectedImage(ItemAt(tree, "T")), 2);
}

TEST(ItemTreeTest, PathsJoinNamesFromTheTop) {
    CItemTree tree;
    Build(tree, {{"Top"}, {"Top|Mid"}, {"Top|Mid|Leaf"}});
    EXPECT_EQ(tree.GetItemPath(ItemAt(tree, "Top")), "Top");
    EXPECT_EQ(tree.GetItemPath(ItemAt(tree, "Top|Mid|Leaf")), "Top|Mid|Leaf");
    EXPECT_EQ(tree.GetItemPath(nullptr), "");
}

TEST(ItemTreeTest, FindItemByKeyIgnoresCaseAndTakesEmptyDataForNone) {
    CItemTree tree;
    Build(tree, {{"Server"}, {"Server|Item", 1, "http://Host/Page"}, {"Server|Bare"}});
    EXPECT_EQ(tree.FindItemByKey("SERVER|item\tHTTP://host/page", TVI_ROOT),
              ItemAt(tree, "Server|Item"));
    EXPECT_EQ(tree.FindItemByKey("Server|Bare\t", TVI_ROOT), ItemAt(tree, "Server|Bare"));
    EXPECT_EQ(tree.FindItemByKey("Server|Bare", TVI_ROOT), nullptr);
    EXPECT_EQ(tree.FindItemByKey("Server\t", nullptr), nullptr);
}

TEST(ItemTreeTest, FindItemByKeyFoldsMultibyteLetters) {
    if (!std::setlocale(LC_ALL, "C.UTF-8"))
        GTEST_SKIP() << "no UTF-8 locale";
    CItemTree tree;
    Build(tree, {{"Ärger"}, {"Ärger|Öl", 0, "Straße"}});
    EXPECT_EQ(tree.FindItemByKey("ärger|öl\tSTRAßE", TVI_ROOT), ItemAt(tree, "Ärger|Öl"));
    std::setlocale(LC_ALL, "C");
}

// The search as the plain pre-order walk does it, building every key on the way.
HTREEITEM NaiveFind(const CItemTree& tree, const std::string& key, HTREEITEM parent) {
    for (HTREEITEM c = tree.GetChildItem(parent); c; c = tree.GetNextSiblingItem(c)) {
        if (text::EqualsNoCase(key, tree.GetItemPath(c) + '\t' + tree.GetItemDataText(c)))
            return c;
        if (HTREEITEM hit = NaiveFind(tree, key, c))
            return hit;
    }
    return nullptr;
}

TEST(ItemTreeTest, FindItemByKeyMatchesThePlainWalkWithDuplicatesAndChanges) {
    CItemTree tree;
    std::mt19937 random(7);
    const std::vector<std::string> names = {"a", "A", "b", "B", "", "c"};
    const std::vector<const char*> datas = {nullptr, "", "x", "X", "y"};
    std::vector<HTREEITEM> items{TVI_ROOT};
    auto grow = [&](int count) {
        for (int i = 0; i < count; ++i) {
            HTREEITEM parent = items[random() % items.size()];
            HTREEITEM item = tree.InsertItem(names[random() % names.size()], 0, 0, parent);
            if (const char* data = datas[random() % datas.size()])
                tree.SetItemData(item, data);
            items.push_back(item);
        }
    };
    auto check = [&] {
        std::vector<std::string> keys = {"zzz\t", "A|b\tx"};
        for (size_t i = 1; i < items.size(); ++i)
            keys.push_back(tree.GetItemPath(items[i]) + '\t' + tree.GetItemDataText(items[i]));
        for (const std::string& key : keys) {
            ASSERT_EQ(tree.FindItemByKey(key, TVI_ROOT), NaiveFind(tree, key, TVI_ROOT)) << key;
            HTREEITEM parent = items[random() % items.size()];
            ASSERT_EQ(tree.FindItemByKey(key, parent), NaiveFind(tree, key, parent)) << key;
        }
    };
    grow(600);
    check();
    // Renames, data changes, deletions and insertions after a search must all be seen.
    tree.SetItemText(items[5], "b");
    tree.SetItemData(items[9], "X");
    tree.ClearItemData(items[12]);
    tree.DeleteItem(items[3]);
    items.clear();
    items.push_back(TVI_ROOT);
    tree.ForEachItemWithPath(tree.GetRootItem(),
                             [&](HTREEITEM item, std::string_view) { items.push_back(item); });
    grow(200);
    check();
}

TEST(ItemTreeTest, FindItemWithStatusTakesTheFirstInPreOrder) {
    CItemTree tree;
    Build(tree, {{"A", 0}, {"A|Deep", 0}, {"A|Deep|Hit", 2}, {"B", 2}});
    EXPECT_EQ(tree.FindItemWithStatus(2, TVI_ROOT), ItemAt(tree, "A|Deep|Hit"));
    EXPECT_EQ(tree.FindItemWithStatus(1, TVI_ROOT), nullptr);
    EXPECT_EQ(tree.FindItemWithStatus(2, nullptr), nullptr);
}

TEST(ItemTreeTest, CopyItemCopiesTheSubtreeAndSelectsTheCopy) {
    CItemTree tree;
    Build(tree, {{"Src", 1, "s"},
                 {"Src|One", 0, "1"},
                 {"Src|One|Deep", 2},
                 {"Src|Two", 1, ""},
                 {"Saved", 0}});
    Recorder recorder;
    tree.AddListener(&recorder);
    const HTREEITEM copy = tree.CopyItem(ItemAt(tree, "Saved"), ItemAt(tree, "Src"));

    std::vector<std::string> original, copied;
    tree.WriteItemLines(original, ItemAt(tree, "Src|One"));
    tree.WriteItemLines(copied, tree.GetChildItem(copy));
    ASSERT_EQ(copied.size(), 3u);
    for (size_t i = 0; i < copied.size(); ++i)
        EXPECT_EQ(copied[i], "Saved|" + original[i]);
    EXPECT_EQ(tree.GetItemDataText(copy), "s");
    EXPECT_EQ(tree.GetItemData(ItemAt(tree, "Saved|Src|One|Deep")), std::nullopt);
    EXPECT_EQ(tree.GetSelectedItem(), copy);
    EXPECT_EQ(recorder.selections, std::vector<HTREEITEM>{copy});
    EXPECT_EQ(tree.GetItemImage(ItemAt(tree, "Saved")), 0);  // not recomputed
    EXPECT_EQ(tree.GetItemImage(ItemAt(tree, "Src")), 1);    // the source stays
    tree.RemoveListener(&recorder);
}

TEST(ItemTreeTest, CopyItemIntoItsOwnSubtreeCopiesWhatWasThere) {
    CItemTree tree;
    Build(tree, {{"A"}, {"A|B"}});
    const HTREEITEM copy = tree.CopyItem(ItemAt(tree, "A|B"), ItemAt(tree, "A"));
    EXPECT_EQ(tree.GetItemPath(tree.GetChildItem(copy)), "A|B|A|B");
    EXPECT_EQ(tree.GetCount(), 4);
}

TEST(ItemTreeTest, CopySubtreeTakesItemsOfAnotherTreeExactlyWithoutSelecting) {
    CItemTree source;
    const HTREEITEM saved = source.InsertItem("Saved", 1, 1);
    source.SetItemData(source.InsertItem("A | B", 0, 0, saved), "\tpage\t7");
    source.InsertItem("Bare", 1, 1, saved);
    CItemTree tree;
    Recorder recorder;
    tree.AddListener(&recorder);
    const HTREEITEM copy = tree.CopySubtree(TVI_ROOT, source.GetRootItem());
    const HTREEITEM piped = tree.GetChildItem(copy);
    EXPECT_EQ(tree.GetItemText(piped), "A | B");
    EXPECT_EQ(tree.GetItemDataText(piped), "\tpage\t7");
    EXPECT_EQ(tree.GetItemImage(piped), 0);
    EXPECT_EQ(tree.GetItemData(tree.GetNextSiblingItem(piped)), std::nullopt);
    EXPECT_EQ(tree.GetCount(), 3);
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    EXPECT_TRUE(recorder.selections.empty());
    tree.RemoveListener(&recorder);
}

TEST(ItemTreeTest, DeletingASubtreeTellsOfEveryItemAndClearsKeptHandles) {
    CItemTree tree;
    Build(tree, {{"Saved"}, {"Saved|F"}, {"Saved|F|X"}, {"Other"}});
    ASSERT_TRUE(tree.SetDropFolder("saved", true));
    tree.SetContextItem(ItemAt(tree, "Saved|F"));
    tree.SetDragItem(ItemAt(tree, "Saved|F|X"));
    tree.SelectItem(ItemAt(tree, "Saved|F|X"));
    Recorder recorder;
    tree.AddListener(&recorder);
    const HTREEITEM saved = ItemAt(tree, "Saved");

    EXPECT_TRUE(tree.DeleteItem(saved));
    EXPECT_EQ(recorder.deleted.size(), 3u);
    EXPECT_EQ(recorder.removedSubtrees, 1);
    EXPECT_EQ(recorder.selections, std::vector<HTREEITEM>{nullptr});
    EXPECT_EQ(tree.GetDropFolder(), nullptr);
    EXPECT_EQ(tree.GetContextItem(), nullptr);
    EXPECT_EQ(tree.GetDragItem(), nullptr);
    EXPECT_EQ(tree.GetCount(), 1);
    EXPECT_EQ(tree.GetItemRow(ItemAt(tree, "Other")), 0);
    EXPECT_EQ(tree.FindItemByKey("Saved\t", TVI_ROOT), nullptr);

    tree.DeleteAllItems();
    EXPECT_EQ(recorder.deleted.size(), 4u);
    EXPECT_EQ(recorder.bulkBegins, 1);
    EXPECT_EQ(recorder.bulkEnds, 1);
    EXPECT_EQ(tree.GetRootItem(), nullptr);
    tree.RemoveListener(&recorder);
}

// Swapping the items is a deletion of all to each tree; each holds the other's items as they
// were, also after the other has filled the storage it got in exchange.
TEST(ItemTreeTest, SwappingItemsDeletesThemForEachTreeAndKeepsThemWhole) {
    CItemTree tree;
    Build(tree, {{"Saved", 0, "saved.html"}, {"Saved|X", 2, "<p>x</p>"}, {"Other", 1}});
    ASSERT_TRUE(tree.SetDropFolder("saved", true));
    tree.SelectItem(ItemAt(tree, "Saved|X"));
    CItemTree target;
    Build(target, {{"Stale", 1, "gone"}});
    target.SelectItem(ItemAt(target, "Stale"));
    Recorder recorder;
    tree.AddListener(&recorder);

    tree.SwapItems(target);
    EXPECT_EQ(recorder.deleted.size(), 3u);
    EXPECT_EQ(recorder.selections, std::vector<HTREEITEM>{nullptr});
    EXPECT_EQ(recorder.bulkBegins, 1);
    EXPECT_EQ(recorder.bulkEnds, 1);
    EXPECT_EQ(tree.GetDropFolder(), nullptr);
    EXPECT_EQ(target.GetSelectedItem(), nullptr);
    EXPECT_EQ(tree.GetCount(), 1);
    EXPECT_EQ(tree.GetItemDataText(ItemAt(tree, "Stale")), "gone");
    EXPECT_EQ(tree.FindItemByKey("Saved\tsaved.html", TVI_ROOT), nullptr);
    tree.RemoveListener(&recorder);

    tree.DeleteAllItems();
    for (int i = 0; i < 5000; ++i)
        tree.SetItemData(tree.InsertItem("Filler " + std::to_string(i), 1, 1),
                         std::string(300, 'f'));
    std::vector<std::string> lines;
    target.WriteItemLines(lines, TVI_ROOT);
    EXPECT_EQ(lines, (std::vector<std::string>{"Saved\tsaved.html\t0\t0", "Saved|X\t<p>x</p>\t2\t2",
                                               "Other\t\t1\t1"}));
    EXPECT_EQ(target.GetCount(), 3);
    EXPECT_EQ(target.GetItemData(ItemAt(target, "Other")), std::nullopt);
    EXPECT_EQ(target.FindItemByKey("saved|x\t<P>X</P>", TVI_ROOT), ItemAt(target, "Saved|X"));
}

// Deleting siblings together must leave the tree and its listeners exactly as deleting them
// one by one does, inside a bulk change and outside it.
TEST(ItemTreeTest, DeleteSiblingsEndsAsDeletingOneByOne) {
    const std::vector<TreeEntry> entries = {{"F"},        {"F|A", 1}, {"F|B", 2, "b"}, {"F|B|X", 2},
                                            {"F|C"},      {"F|D", 1}, {"F|E"},         {"F|G", 1},
                                            {"F|G|Y", 1}, {"Other"}};
    const std::vector<std::string> doomed = {"F|G", "F|D", "F|B", "F|A"};
    for (const bool bulk : {true, false}) {
        struct Outcome {
            std::vector<std::string> deleted;
            std::vector<HTREEITEM> selections;
            int removedSubtrees = 0;
            std::vector<std::string> lines;
            std::vector<int> rows;
            int count = 0;
            bool handlesCleared = false;
            int folderImage = 0;
        } outcomes[2];
        for (const bool together : {false, true}) {
            CItemTree tree;
            Build(tree, entries);
            tree.SelectItem(ItemAt(tree, "F|B|X"));
            tree.SetContextItem(ItemAt(tree, "F|G|Y"));
            tree.SetDragItem(ItemAt(tree, "F|D"));
            std::vector<HTREEITEM> items;
            for (const std::string& path : doomed)
                items.push_back(ItemAt(tree, path));
            struct NameRecorder : Recorder {
                explicit NameRecorder(CItemTree& t) : tree(t) {}
                void OnItemDeleted(HTREEITEM item) override {
                    names.push_back(tree.GetItemPath(item));
                }
                CItemTree& tree;
                std::vector<std::string> names;
            } recorder(tree);
            tree.AddListener(&recorder);
            if (bulk)
                tree.BeginBulkChange();
            if (together) {
                tree.DeleteSiblings(items);
            } else {
                for (HTREEITEM item : items)
                    tree.DeleteItem(item);
            }
            if (bulk)
                tree.EndBulkChange();
            tree.SetItemStatus(ItemAt(tree, "F"), StatusRead, StatusRead, false, 0);
            Outcome& outcome = outcomes[together];
            outcome.deleted = recorder.names;
            outcome.selections = recorder.selections;
            outcome.removedSubtrees = recorder.removedSubtrees;
            tree.WriteItemLines(outcome.lines, TVI_ROOT);
            for (HTREEITEM c = tree.GetChildItem(ItemAt(tree, "F")); c;
                 c = tree.GetNextSiblingItem(c))
                outcome.rows.push_back(tree.GetItemRow(c));
            outcome.count = tree.GetCount();
            outcome.handlesCleared = !tree.GetContextItem() && !tree.GetDragItem();
            outcome.folderImage = tree.GetItemImage(ItemAt(tree, "F"));
            EXPECT_EQ(tree.FindItemByKey("F|B\tb", TVI_ROOT), nullptr);
            tree.RemoveListener(&recorder);
        }
        SCOPED_TRACE(bulk ? "bulk" : "item by item");
        EXPECT_EQ(outcomes[1].deleted, outcomes[0].deleted);
        EXPECT_EQ(outcomes[1].deleted.size(), 6u);
        EXPECT_EQ(outcomes[1].selections, std::vector<HTREEITEM>{nullptr});
        EXPECT_EQ(outcomes[1].removedSubtrees, outcomes[0].removedSubtrees);
        EXPECT_EQ(outcomes[1].lines, outcomes[0].lines);
        EXPECT_EQ(outcomes[1].rows, (std::vector<int>{0, 1}));
        EXPECT_EQ(outcomes[1].count, 4);
        EXPECT_TRUE(outcomes[1].handlesCleared);
        EXPECT_EQ(outcomes[1].folderImage, outcomes[0].folderImage);
    }
}

TEST(ItemTreeTest, ListenersFollowChangesItemByItemOutsideABulkChange) {
    CItemTree tree;
    Recorder recorder;
    tree.AddListener(&recorder);
    const HTREEITEM folder = tree.InsertItem("F", 0, 0);
    const HTREEITEM item = tree.InsertItem("X", 0, 0, folder);
    EXPECT_EQ(recorder.inserting,
              (std::vector<std::pair<HTREEITEM, int>>{{TVI_ROOT, 0}, {folder, 0}}));
    EXPECT_EQ(recorder.inserted, 2);
    tree.SetItemStatus(item, 1, 1, false, 0);
    EXPECT_EQ(recorder.changed, (std::vector<HTREEITEM>{item, folder}));

    tree.BeginBulkChange();
    tree.BeginBulkChange();
    tree.InsertItem("Y", 0, 0, folder);
    tree.SetItemText(item, "Z");
    tree.DeleteItem(folder);
    tree.EndBulkChange();
    EXPECT_EQ(recorder.bulkEnds, 0);
    tree.EndBulkChange();
    EXPECT_EQ(recorder.inserted, 2);
    EXPECT_EQ(recorder.changed.size(), 2u);
    EXPECT_EQ(recorder.removedSubtrees, 0);
    EXPECT_EQ(recorder.deleted.size(), 3u);
    EXPECT_EQ(recorder.bulkBegins, 1);
    EXPECT_EQ(recorder.bulkEnds, 1);
    tree.RemoveListener(&recorder);
}

TEST(ItemTreeTest, SetDropFolderFindsOnlyTopLevelNamesInAnyCase) {
    CItemTree tree;
    Build(tree, {{"News"}, {"News|Saved"}, {"sAvEd"}});
    EXPECT_TRUE(tree.SetDropFolder("Saved", true));
    EXPECT_EQ(tree.GetDropFolder(), ItemAt(tree, "sAvEd"));
    EXPECT_TRUE(tree.IsDeleteRestricted());
    EXPECT_FALSE(tree.SetDropFolder("Missing", false));
    EXPECT_EQ(tree.GetDropFolder(), ItemAt(tree, "sAvEd"));
    EXPECT_TRUE(tree.IsDeleteRestricted());
    // By handle: any top-level item, whatever its name; nothing below the top level.
    EXPECT_FALSE(tree.SetDropFolder(ItemAt(tree, "News|Saved"), false));
    EXPECT_FALSE(tree.SetDropFolder(HTREEITEM(nullptr), false));
    EXPECT_EQ(tree.GetDropFolder(), ItemAt(tree, "sAvEd"));
    EXPECT_TRUE(tree.SetDropFolder(ItemAt(tree, "News"), false));
    EXPECT_EQ(tree.GetDropFolder(), ItemAt(tree, "News"));
    EXPECT_FALSE(tree.IsDeleteRestricted());
}

TEST(ItemTreeTest, ConfigurationStartsAsTheWindowExpects) {
    CItemTree tree;
    EXPECT_FALSE(tree.IsDragEnabled());
    EXPECT_FALSE(tree.IsDragging());
    EXPECT_TRUE(tree.IsDeleteKeyEnabled());
    EXPECT_FALSE(tree.IsDeleteRestricted());
    EXPECT_FALSE(tree.IsLeafOnlyDrag());
    EXPECT_EQ(tree.GetScrollDelay(), 100);
    EXPECT_EQ(tree.GetScrollMargin(), 10);
    EXPECT_EQ(tree.GetScrollInterval(), 100);
    EXPECT_EQ(tree.GetPathSeparator(), '|');
    EXPECT_EQ(tree.GetContextMenuId(), 0);
    EXPECT_EQ(tree.GetFileName(), "");
}

TEST(ItemTreeTest, RelativesAndExpansion) {
    CItemTree tree;
    Build(tree, {{"A"}, {"A|B"}, {"A|B|C"}, {"D"}});
    const HTREEITEM a = ItemAt(tree, "A"), c = ItemAt(tree, "A|B|C");
    EXPECT_TRUE(tree.IsDescendantOf(c, a));
    EXPECT_FALSE(tree.IsDescendantOf(a, a));
    EXPECT_FALSE(tree.IsDescendantOf(a, c));
    EXPECT_EQ(tree.GetParentItem(a), nullptr);
    EXPECT_EQ(tree.GetPrevSiblingItem(ItemAt(tree, "D")), a);
    EXPECT_FALSE(tree.IsItemExpanded(a));
    tree.Expand(a, true);
    EXPECT_TRUE(tree.IsItemExpanded(a));
}

TEST(ItemTreeTest, VeryDeepTreesNeedNoRecursion) {
    CItemTree tree;
    HTREEITEM item = TVI_ROOT;
    for (int i = 0; i < 200000; ++i)
        item = tree.InsertItem("n", 1, 1, item);
    tree.SetItemStatus(item, 0, 0, false, 0);
    EXPECT_EQ(tree.GetItemImage(tree.GetRootItem()), 0);
    EXPECT_EQ(tree.FindItemWithStatus(1, TVI_ROOT), nullptr);
    tree.CopyItem(TVI_ROOT, tree.GetRootItem());
    EXPECT_EQ(tree.GetCount(), 400000);
    tree.DeleteItem(tree.GetRootItem());
    EXPECT_EQ(tree.GetCount(), 200000);
}  // the destructor frees the rest

// Names and items are kept in blocks of the tree's own: a name longer than a block, names
// spread over many blocks, renames and copies from the tree's own names, places of deleted
// items given to new ones, and the whole tree emptied and filled again.
TEST(ItemTreeTest, NamesAndDataStayWholeThroughInsertsRenamesDeletesAndRebuilds) {
    CItemTree tree;
    const std::string huge(3 << 20, 'h');  // larger than any block of names or data
    const auto nameOf = [](int i) {
        return "Advisory " + std::to_string(i) + std::string(40, '.');
    };
    const auto dataOf = [](int i) { return "<p>" + std::to_string(i) + std::string(600, ' '); };
    const auto fill = [&](HTREEITEM folder, int from, int to) {
        for (int i = from; i < to; ++i)
            tree.SetItemData(tree.InsertItem(nameOf(i), 1, 1, folder), dataOf(i));
    };
    const auto expectItems = [&](HTREEITEM folder, const std::vector<int>& numbers) {
        ASSERT_EQ(tree.GetChildCount(folder), static_cast<int>(numbers.size()));
        for (size_t row = 0; row < numbers.size(); ++row) {
            const HTREEITEM item = tree.GetChildAt(folder, static_cast<int>(row));
            ASSERT_EQ(tree.GetItemText(item), nameOf(numbers[row]));
            ASSERT_EQ(tree.GetItemData(item), dataOf(numbers[row]));
        }
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        HTREEITEM big = tree.InsertItem(huge, 1, 1);
        tree.SetItemData(big, huge);
        HTREEITEM folder = tree.InsertItem("Folder", 1, 1);
        const CItemTree::StoredData stored = tree.StoreData(dataOf(7));  // given out later
        fill(folder, 0, 3000);
        // Every other item goes; their places take the next ones.
        std::vector<HTREEITEM> doomed;
        std::vector<int> kept;
        for (int i = 0; i < 3000; ++i)
            (i % 2 ? kept.push_back(i) : doomed.push_back(tree.GetChildAt(folder, i)));
        tree.BeginBulkChange();
        tree.DeleteSiblings(doomed);
        tree.EndBulkChange();
        fill(folder, 3000, 4500);
        for (int i = 3000; i < 4500; ++i)
            kept.push_back(i);
        expectItems(folder, kept);
        tree.SetItemData(folder, stored);
        EXPECT_EQ(tree.GetItemData(folder), dataOf(7));
        EXPECT_EQ(tree.GetItemText(big), huge);
        EXPECT_EQ(tree.GetItemData(big), huge);
        // Renamed and given new data from the tree's own texts.
        tree.SetItemText(big, tree.GetItemText(tree.GetChildAt(folder, 0)));
        tree.SetItemData(big, *tree.GetItemData(tree.GetChildAt(folder, 0)));
        EXPECT_EQ(tree.GetItemText(big), nameOf(1));
        EXPECT_EQ(tree.GetItemData(big), dataOf(1));
        EXPECT_EQ(tree.GetItemText(tree.CopyItem(TVI_ROOT, folder)), "Folder");
        expectItems(tree.GetChildAt(TVI_ROOT, 2), kept);
        EXPECT_EQ(tree.GetCount(), 3 + 2 * 3000);  // big, folder, its copy, their items
        tree.DeleteAllItems();
        EXPECT_EQ(tree.GetCount(), 0);
    }
}

}  // namespace
