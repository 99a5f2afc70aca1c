#include "tree/TreeEditRules.h"

#include <array>

#include <gtest/gtest.h>

#include "TreeBuilder.h"

namespace {

struct MessageRecorder : TreeMessageSink {
    std::vector<std::string> texts;
    void ShowTreeMessage(const std::string& text, const std::string&, MessageIcon) override {
        texts.push_back(text);
    }
};

struct MenuRecorder : ItemPopupMenu {
    std::array<bool, 4> enabled{};
    void EnableMenuItemByPosition(int position, bool on) override { enabled.at(position) = on; }
};

class TreeEditRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Build(tree, {{"News", 1},
                     {"News|A", 0},
                     {"News|B", 1},
                     {"News|a", 1},
                     {"News|Alert", 2},
                     {"News|Sub", 1},
                     {"News|Sub|C", 1},
                     {"Saved", 1},
                     {"Saved|A", 1},
                     {"Saved|Inner", 0},
                     {"Saved|Inner|Deep", 0}});
        tree.SetMessageSink(&messages);
        tree.EnableDrag(true);
        tree.SetLeafOnlyDrag(true);
        tree.SetDropFolder("Saved", true);
    }
    HTREEITEM At(const char* path) { return path ? ItemAt(tree, path) : nullptr; }

    CItemTree tree;
    MessageRecorder messages;
};

TEST_F(TreeEditRulesTest, DropOutcomes) {
    struct Case {
        const char* dragged;
        const char* target;
        DropOutcome::Kind kind;
        const char* messageOrDestination;
    };
    const Case cases[] = {
        {"News|A", "News|A", DropOutcome::Refuse, "An item can't be dropped onto itself"},
        {"News|A", "News", DropOutcome::Refuse, "An item can't be dropped onto its parent"},
        {"News", "News|Sub|C", DropOutcome::Refuse,
         "An item can't be dropped onto one of its children"},
        {"Saved|A", "Saved", DropOutcome::Refuse, "An item can't be dropped onto its parent"},
        {"News|B", "Saved", DropOutcome::Copy, "Saved"},
        {"News|B", "Saved|A", DropOutcome::Copy, "Saved"},
        {"News|a", "Saved", DropOutcome::Copy, "Saved"},  // names differ in letter case only
        {"News|A", "Saved", DropOutcome::Ignore, nullptr},
        {"Saved|A", "Saved|Inner", DropOutcome::Ignore, nullptr},
        {"News|B", "Saved|Inner|Deep", DropOutcome::Refuse,
         "Items can only be dropped on the 'Saved' folder"},
        {"News|B", "News|Sub", DropOutcome::Refuse,
         "Items can only be dropped on the 'Saved' folder"},
        {"News|B", nullptr, DropOutcome::Ignore, nullptr},
    };
    for (const Case& c : cases) {
        const DropOutcome outcome = EvaluateDrop(tree, At(c.dragged), At(c.target));
        const std::string where = std::string(c.dragged) + " onto " + (c.target ? c.target : "-");
        EXPECT_EQ(outcome.kind, c.kind) << where;
        if (c.kind == DropOutcome::Refuse) {
            EXPECT_EQ(outcome.message, c.messageOrDestination) << where;
        } else if (c.kind == DropOutcome::Copy) {
            EXPECT_EQ(outcome.destination, At(c.messageOrDestination)) << where;
        }
    }
}

TEST_F(TreeEditRulesTest, WithoutDropFolderTheTargetTakesTheCopy) {
    CItemTree plain;
    Build(plain, {{"News"}, {"News|B"}, {"Other"}, {"Other|Leaf"}});
    const DropOutcome outcome =
        EvaluateDrop(plain, ItemAt(plain, "News|B"), ItemAt(plain, "Other|Leaf"));
    EXPECT_EQ(outcome.kind, DropOutcome::Copy);
    EXPECT_EQ(outcome.destination, ItemAt(plain, "Other|Leaf"));
}

TEST_F(TreeEditRulesTest, DragAndDropCopiesIntoTheDropFolderAndSelectsTheCopy) {
    ASSERT_TRUE(BeginItemDrag(tree, At("News|B")));
    EXPECT_TRUE(tree.IsDragging());
    const HTREEITEM copy = DropDraggedItem(tree, At("Saved|A"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(tree.GetItemPath(copy), "Saved|B");
    EXPECT_EQ(tree.GetNextSiblingItem(copy), nullptr);
    EXPECT_EQ(tree.GetSelectedItem(), copy);
    EXPECT_NE(At("News|B"), nullptr);
    EXPECT_FALSE(tree.IsDragging());
    EXPECT_EQ(tree.GetDragItem(), nullptr);
    EXPECT_TRUE(messages.texts.empty());

    ASSERT_TRUE(BeginItemDrag(tree, At("News|A")));
    EXPECT_EQ(DropDraggedItem(tree, At("Saved|Inner|Deep")), nullptr);
    EXPECT_EQ(messages.texts,
              std::vector<std::string>{"Items can only be dropped on the 'Saved' folder"});
}

TEST_F(TreeEditRulesTest, BeginDragRefusals) {
    EXPECT_FALSE(BeginItemDrag(tree, At("Saved")));
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_FALSE(BeginItemDrag(tree, At("News|Sub")));
    EXPECT_EQ(messages.texts,
              std::vector<std::string>{"Only nodes with no children can be dragged"});
    EXPECT_FALSE(tree.IsDragging());
    tree.EnableDrag(false);
    EXPECT_FALSE(BeginItemDrag(tree, At("News|B")));
}

TEST_F(TreeEditRulesTest, DragItemDeletedDuringTheDragDropsNothing) {
    ASSERT_TRUE(BeginItemDrag(tree, At("News|B")));
    tree.DeleteItem(At("News"));  // a refresh clears the tree while the mouse is down
    EXPECT_EQ(DropDraggedItem(tree, At("Saved")), nullptr);
    EXPECT_EQ(tree.GetChildCount(At("Saved")), 2);
    EXPECT_FALSE(tree.IsDragging());
}

TEST_F(TreeEditRulesTest, DeleteKeyActsOnlyOnDirectChildrenOfTheDropFolder) {
    const struct {
        const char* selected;
        bool deleted;
    } cases[] = {{"News|B", false}, {"Saved|Inner|Deep", false}, {"Saved", false},
                 {nullptr, false},  {"Saved|Inner", true},       {"Saved|A", true}};
    for (const auto& c : cases) {
        const int before = tree.GetCount();
        tree.SelectItem(At(c.selected));
        EXPECT_EQ(HandleDeleteKey(tree), c.deleted) << (c.selected ? c.selected : "-");
        EXPECT_EQ(tree.GetCount() < before, c.deleted);
    }
    EXPECT_EQ(tree.GetChildCount(At("Saved")), 0);
}

TEST_F(TreeEditRulesTest, DeleteKeyWithoutDropFolderDeletesTheSelection) {
    tree.DeleteItem(At("Saved"));
    ASSERT_EQ(tree.GetDropFolder(), nullptr);
    tree.SelectItem(nullptr);
    EXPECT_FALSE(HandleDeleteKey(tree));
    tree.SelectItem(At("News|Sub"));
    EXPECT_TRUE(HandleDeleteKey(tree));
    EXPECT_EQ(At("News|Sub"), nullptr);
    tree.SelectItem(At("News|B"));
    tree.EnableDeleteKey(false);
    EXPECT_FALSE(HandleDeleteKey(tree));
}

TEST_F(TreeEditRulesTest, MenuEntriesFollowTheContextItem) {
    using Entries = std::array<bool, 4>;  // read, unread, copy, delete
    const struct {
        const char* item;
        Entries enabled;
    } cases[] = {
        {"News|A", {false, true, true, false}},    {"Saved|A", {true, false, false, true}},
        {"News|Alert", {true, true, true, false}}, {"Saved|Inner|Deep", {false, true, false, true}},
        {"News", {false, false, false, false}},    {"Saved", {false, false, false, false}},
        {nullptr, {false, false, false, false}},
    };
    for (const auto& c : cases) {
        tree.SetContextItem(At(c.item));
        MenuRecorder menu;
        menu.enabled.fill(true);
        PrepareItemMenu(tree, menu);
        EXPECT_EQ(menu.enabled, c.enabled) << (c.item ? c.item : "-");
    }
    CItemTree plain;
    Build(plain, {{"News"}, {"News|X", 1}});
    plain.SetContextItem(ItemAt(plain, "News|X"));
    MenuRecorder menu;
    PrepareItemMenu(plain, menu);
    EXPECT_EQ(menu.enabled, (Entries{true, false, true, false}));
}

TEST_F(TreeEditRulesTest, CommandsActOnTheContextItem) {
    tree.SetContextItem(At("News|B"));
    EXPECT_TRUE(OnItemCommand(tree, ID_ITEM_MARK_READ));
    EXPECT_EQ(tree.GetItemImage(At("News|B")), 0);
    EXPECT_EQ(tree.GetItemImage(At("News")), 2);  // the alert below keeps it up
    EXPECT_TRUE(OnItemCommand(tree, ID_ITEM_MARK_UNREAD));
    EXPECT_EQ(tree.GetItemImage(At("News|B")), 1);

    tree.SetContextItem(At("News|A"));  // "A" is in the folder already: copied all the same
    EXPECT_TRUE(OnItemCommand(tree, ID_ITEM_COPY_TO_SAVED));
    EXPECT_EQ(tree.GetChildCount(At("Saved")), 3);
    EXPECT_EQ(tree.GetItemPath(tree.GetSelectedItem()), "Saved|A");

    tree.SetContextItem(At("Saved|Inner"));
    EXPECT_TRUE(OnItemCommand(tree, ID_ITEM_DELETE));
    EXPECT_EQ(tree.GetChildCount(At("Saved")), 2);
    EXPECT_EQ(tree.GetItemImage(At("Saved")), 1);  // not recomputed
    EXPECT_EQ(tree.GetContextItem(), nullptr);
    EXPECT_FALSE(OnItemCommand(tree, 32775));

    tree.DeleteItem(At("Saved"));
    tree.SetContextItem(At("News|B"));
    EXPECT_TRUE(OnItemCommand(tree, ID_ITEM_COPY_TO_SAVED));
    EXPECT_EQ(tree.GetItemText(tree.GetChildAt(TVI_ROOT, 1)), "B");
}

// While the program rebuilds the tree, every way the user edits it is held off.
TEST_F(TreeEditRulesTest, LockedUserEditsChangeNothing) {
    std::vector<std::string> before;
    tree.WriteItemLines(before, TVI_ROOT);
    tree.LockUserEdits(true);

    EXPECT_FALSE(BeginItemDrag(tree, At("News|A")));
    tree.SetDragItem(At("News|A"));
    tree.SetDragging(true);  // a drag that began before the lock
    EXPECT_EQ(DropDraggedItem(tree, At("Saved")), nullptr);
    EXPECT_FALSE(tree.IsDragging());
    tree.SelectItem(At("Saved|A"));
    EXPECT_FALSE(HandleDeleteKey(tree));
    tree.SetContextItem(At("News|B"));
    MenuRecorder menu;
    menu.enabled.fill(true);
    PrepareItemMenu(tree, menu);
    EXPECT_EQ(menu.enabled, (std::array<bool, 4>{false, false, false, false}));
    for (int command :
         {ID_ITEM_MARK_READ, ID_ITEM_MARK_UNREAD, ID_ITEM_COPY_TO_SAVED, ID_ITEM_DELETE})
        EXPECT_TRUE(OnItemCommand(tree, command));
    std::vector<std::string> after;
    tree.WriteItemLines(after, TVI_ROOT);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(messages.texts.empty());

    tree.LockUserEdits(false);
    EXPECT_TRUE(BeginItemDrag(tree, At("News|A")));
}

}  // namespace
