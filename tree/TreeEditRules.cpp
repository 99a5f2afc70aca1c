#include "tree/TreeEditRules.h"

namespace {

bool HasChildNamed(const CItemTree& tree, HTREEITEM parent, std::string_view name) {
    for (HTREEITEM child = tree.GetChildItem(parent); child; child = tree.GetNextSiblingItem(child))
        if (tree.GetItemText(child) == name)
            return true;
    return false;
}

}  // namespace

// The refusals come first, so that a child of the drop folder dropped onto the folder is told
// it can't go onto its parent. Into the drop folder, an item whose exact name is there already
// is quietly not copied again; anywhere else, with a drop folder set, the drop is refused.
DropOutcome EvaluateDrop(const CItemTree& tree, HTREEITEM dragged, HTREEITEM target) {
    DropOutcome outcome;
    if (!dragged || !target)
        return outcome;
    if (target == dragged) {
        outcome.kind = DropOutcome::Refuse;
        outcome.message = "An item can't be dropped onto itself";
    } else if (target == tree.GetParentItem(dragged)) {
        outcome.kind = DropOutcome::Refuse;
        outcome.message = "An item can't be dropped onto its parent";
    } else if (tree.IsDescendantOf(target, dragged)) {
        outcome.kind = DropOutcome::Refuse;
        outcome.message = "An item can't be dropped onto one of its children";
    } else if (const HTREEITEM folder = tree.GetDropFolder()) {
        if (target == folder || tree.GetParentItem(target) == folder) {
            if (!HasChildNamed(tree, folder, tree.GetItemText(dragged))) {
                outcome.kind = DropOutcome::Copy;
                outcome.destination = folder;
            }
        } else {
            outcome.kind = DropOutcome::Refuse;
            outcome.message = "Items can only be dropped on the '" +
                              std::string(tree.GetItemText(folder)) + "' folder";
        }
    } else {
        outcome.kind = DropOutcome::Copy;
        outcome.destination = target;
    }
    return outcome;
}

bool BeginItemDrag(CItemTree& tree, HTREEITEM item) {
    if (!tree.IsDragEnabled() || tree.AreUserEditsLocked() || !item || item == TVI_ROOT ||
        item == tree.GetDropFolder())
        return false;
    if (tree.IsLeafOnlyDrag() && tree.ItemHasChildren(item)) {
        tree.ShowMessage("Only nodes with no children can be dragged");
        return false;
    }
    tree.SetDragItem(item);
    tree.SetDragging(true);
    return true;
}

HTREEITEM DropDraggedItem(CItemTree& tree, HTREEITEM target) {
    if (!tree.IsDragging())
        return nullptr;
    const HTREEITEM dragged = tree.GetDragItem();
    tree.SetDragging(false);
    tree.SetDragItem(nullptr);
    if (tree.AreUserEditsLocked())
        return nullptr;
    const DropOutcome outcome = EvaluateDrop(tree, dragged, target);
    if (outcome.kind == DropOutcome::Refuse)
        tree.ShowMessage(outcome.message);
    if (outcome.kind != DropOutcome::Copy)
        return nullptr;
    return tree.CopyItem(outcome.destination, dragged);
}

bool HandleDeleteKey(CItemTree& tree) {
    const HTREEITEM selected = tree.GetSelectedItem();
    if (!tree.IsDeleteKeyEnabled() || tree.AreUserEditsLocked() || !selected)
        return false;
    const HTREEITEM folder = tree.GetDropFolder();
    if (folder && tree.IsDeleteRestricted() && tree.GetParentItem(selected) != folder)
        return false;
    return tree.DeleteItem(selected);
}

void PrepareItemMenu(CItemTree& tree, ItemPopupMenu& popup) {
    const HTREEITEM item = tree.GetContextItem();
    const HTREEITEM folder = tree.GetDropFolder();
    const bool fixed =
        !item || tree.ItemHasChildren(item) || item == folder || tree.AreUserEditsLocked();
    const bool inFolder = folder && tree.IsDescendantOf(item, folder);
    const int image = tree.GetItemImage(item);
    popup.EnableMenuItemByPosition(0, !(fixed || image == StatusRead));
    popup.EnableMenuItemByPosition(1, !(fixed || image == StatusUnread));
    popup.EnableMenuItemByPosition(2, !(fixed || inFolder));
    popup.EnableMenuItemByPosition(3, !(fixed || !inFolder));
}

bool OnItemCommand(CItemTree& tree, int commandId) {
    const HTREEITEM item = tree.GetContextItem();
    if (tree.AreUserEditsLocked())
        return commandId >= ID_ITEM_MARK_READ && commandId <= ID_ITEM_DELETE;
    switch (commandId) {
        case ID_ITEM_MARK_READ:
            tree.SetItemStatus(item, StatusRead, StatusRead, false, 0);
            return true;
        case ID_ITEM_MARK_UNREAD:
            tree.SetItemStatus(item, StatusUnread, StatusUnread, false, 0);
            return true;
        case ID_ITEM_COPY_TO_SAVED:
            tree.CopyItem(tree.GetDropFolder(), item);
            return true;
        case ID_ITEM_DELETE:
            tree.DeleteItem(item);
            return true;
        default:
            return false;
    }
}
