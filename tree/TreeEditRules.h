#pragma once

#include <string>

#include "tree/ItemTree.h"

// The few ways the user edits the tree: copy items into the drop folder ("Saved") by drag and
// drop or by command, delete items from it, mark items read or unread. These are the rules
// without the mouse: the Qt view tracks the drag, hit-tests and shows the menu, then calls
// these. Every message goes through the tree's message sink. While the tree's user edits are
// locked, none of them changes anything and the menu shows every entry grayed.

// The item popup menu (resource "SnxPopup") and its commands, in menu order.
constexpr int IDR_ITEM_POPUP = 151;
enum ItemCommand {
    ID_ITEM_MARK_READ = 32771,
    ID_ITEM_MARK_UNREAD = 32772,
    ID_ITEM_COPY_TO_SAVED = 32773,
    ID_ITEM_DELETE = 32774,
};

// What a drop of `dragged` onto `target` leads to.
struct DropOutcome {
    enum Kind { Ignore, Refuse, Copy };
    Kind kind = Ignore;
    std::string message;              // the refusal's text
    HTREEITEM destination = nullptr;  // where the copy goes
};
DropOutcome EvaluateDrop(const CItemTree& tree, HTREEITEM dragged, HTREEITEM target);

// Starts a drag of `item` when the rules allow it (drag enabled, not the drop folder, no
// children when leaf-only drag is on, with its message otherwise): the tree then holds the drag
// item and is dragging. The view ends the drag with DropDraggedItem.
bool BeginItemDrag(CItemTree& tree, HTREEITEM item);
// Ends the drag at `target` (null: empty space): shows a refusal, or copies the dragged item
// and selects the copy. Returns the copy, or null.
HTREEITEM DropDraggedItem(CItemTree& tree, HTREEITEM target);

// The Delete key: deletes the selected item with its subtree when the rules allow it. Returns
// true when the key was handled here; false lets the view's default handling have it.
bool HandleDeleteKey(CItemTree& tree);

// The menu callback: enables or grays the four entries for the tree's context item.
void PrepareItemMenu(CItemTree& tree, ItemPopupMenu& popup);

// Carries out one of the four popup commands on the tree's context item. Returns false for
// any other command id.
bool OnItemCommand(CItemTree& tree, int commandId);
