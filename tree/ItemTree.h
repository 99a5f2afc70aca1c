#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tree/ItemStorage.h"
#include "tree/TreeItemData.h"

// The advisory tree without any toolkit: folders and items with a name, a status held as the
// image index, an owned TreeItemData and ordered children below one invisible root. The Qt view
// shows it through ItemTreeListener and calls the operations below; the rest of the program
// works on it directly.
//
// Item handles are pointers to items that the tree owns. A handle stays valid until its item
// is deleted; the tree clears every handle it keeps itself (drop folder, context item, drag
// item, selection) at that moment and tells its listeners, so that holders of other handles
// (the shown item, the version notice) can clear theirs.

class TreeItem;
using HTREEITEM = TreeItem*;

// Stands for the invisible root: its children are the top-level items. It is the same marker
// for every tree and is never an item of its own.
extern const HTREEITEM TVI_ROOT;

// The status of an item is its image index; a higher value outranks a lower one.
enum ItemStatus { StatusRead = 0, StatusUnread = 1, StatusAlert = 2 };

// Told about every change of the tree. Between OnBulkChangeBegin and OnBulkChangeEnd only
// OnItemDeleted and OnSelectionChanged arrive, so that a view resets once at the end instead of
// following item by item.
class ItemTreeListener {
public:
    virtual ~ItemTreeListener() = default;

    virtual void OnBulkChangeBegin() {}
    virtual void OnBulkChangeEnd() {}
    // A new item is about to become child number `row` of `parent` (TVI_ROOT for the top level).
    virtual void OnItemInserting(HTREEITEM /*parent*/, int /*row*/) {}
    virtual void OnItemInserted(HTREEITEM /*item*/) {}
    // `item` and its subtree are about to be removed; the tree is still unchanged.
    virtual void OnSubtreeRemoving(HTREEITEM /*item*/) {}
    // Sent for every deleted item, also inside a deleted subtree and when the whole tree is
    // cleared. The item is still readable; its handle is invalid once the call returns.
    virtual void OnItemDeleted(HTREEITEM /*item*/) {}
    // The subtree announced by OnSubtreeRemoving is gone.
    virtual void OnSubtreeRemoved(HTREEITEM /*parent*/) {}
    // The name or the images of the item changed.
    virtual void OnItemChanged(HTREEITEM /*item*/) {}
    virtual void OnItemExpandedChanged(HTREEITEM /*item*/) {}
    // The selected item changed; null means no item is selected.
    virtual void OnSelectionChanged(HTREEITEM /*item*/) {}
};

enum class MessageIcon { None, Information, Warning, Error };

// Shows a modal message box owned by the tree window, with an OK button only. The window
// implements it; tests record the messages.
class TreeMessageSink {
public:
    virtual ~TreeMessageSink() = default;
    virtual void ShowTreeMessage(const std::string& text, const std::string& caption,
                                 MessageIcon icon) = 0;
};

class CItemTree;

// The popup menu as the menu callback sees it: entries addressed by their position.
class ItemPopupMenu {
public:
    virtual ~ItemPopupMenu() = default;
    virtual void EnableMenuItemByPosition(int position, bool enabled) = 0;
};
using PrepareMenuCallback = void (*)(CItemTree& tree, ItemPopupMenu& popup);

// The fields of one item line: "path TAB data TAB image TAB selected image". The reader takes
// the path up to the first TAB and the two numbers from the end, so the data may hold TABs.
// A line whose names hold a "|" or a TAB is written with its path escaped ("\|", "\t" and
// "\\" inside names) and one more TAB at its end; every other line is the plain format.
struct ItemLine {
    std::string path;  // the names joined by "|", as GetItemPath gives them
    std::string data;
    int image = 0;
    int selectedImage = 0;
};

class CItemTree {
public:
    // The deepest level the item lines can place (the top level is 0): the reader keeps a
    // parent for every level above it, so a deeper line hangs below its ancestor one level
    // above this one, beside its ancestor at this level. Whatever builds the tree from a
    // nested list places items no deeper, so that the tree comes back from its file as shown.
    static constexpr int kDeepestItemLevel = 31;

    CItemTree();
    virtual ~CItemTree();
    CItemTree(const CItemTree&) = delete;
    CItemTree& operator=(const CItemTree&) = delete;

    // --- Listeners and messages ---------------------------------------------------------
    void AddListener(ItemTreeListener* listener);
    void RemoveListener(ItemTreeListener* listener);
    void SetMessageSink(TreeMessageSink* sink) { m_pMessageSink = sink; }
    // A message box with the application's name as caption; nothing happens without a sink.
    void ShowMessage(const std::string& text, MessageIcon icon = MessageIcon::None) const;

    // Announces a change of many items (a rebuild); nests, listeners hear the outermost pair.
    void BeginBulkChange();
    void EndBulkChange();
    bool IsInBulkChange() const { return m_nBulkDepth > 0; }

    // --- Items --------------------------------------------------------------------------
    // Appends a new item at the end of the parent's children (TVI_ROOT or null: top level).
    HTREEITEM InsertItem(std::string_view name, int image, int selectedImage,
                         HTREEITEM parent = TVI_ROOT);
    // Deletes the item with its whole subtree; statuses are not recomputed. A selection inside
    // the subtree is cleared first (OnSelectionChanged with null). TVI_ROOT clears the tree.
    // Returns false for a null handle.
    bool DeleteItem(HTREEITEM item);
    // Deletes the given distinct children of one parent, in the given order, each as DeleteItem
    // does (same notifications, selection and handle clearing), but closes the gaps among the
    // siblings in one pass instead of one per item. Null handles are skipped.
    void DeleteSiblings(const std::vector<HTREEITEM>& items);
    void DeleteAllItems();
    // Exchanges the items of the two trees, which keep their listeners and settings. To each
    // tree's listeners and kept handles (selection, drop folder, context and drag item) this is
    // the deletion of all its items in one bulk change, at whose end the other tree's items
    // are there, as they were. The trees swap their storage, so each fills again the memory
    // the other had.
    void SwapItems(CItemTree& other);

    // The name stays readable until the item is deleted or renamed.
    std::string_view GetItemText(HTREEITEM item) const;  // empty for null and TVI_ROOT
    void SetItemText(HTREEITEM item, std::string_view name);
    int GetItemImage(HTREEITEM item) const;  // 0 for null and TVI_ROOT
    int GetItemSelectedImage(HTREEITEM item) const;
    void SetItemImage(HTREEITEM item, int image, int selectedImage);
    // The item's data, or nothing when it has none.
    std::optional<TreeItemData> GetItemData(HTREEITEM item) const;
    // The data text, empty when the item has none.
    std::string GetItemDataText(HTREEITEM item) const;
    // Gives the item a copy of the data.
    void SetItemData(HTREEITEM item, TreeItemData data);
    // Data copied into the tree's memory before its item is made, so that a list can lay
    // out its pages in one order and make its items in another. It lives until the tree is
    // emptied as a whole; SetItemData gives it to an item of this tree without a copy.
    class StoredData {
        friend class CItemTree;
        TreeItemData m_data;
    };
    StoredData StoreData(TreeItemData data);
    void SetItemData(HTREEITEM item, StoredData data);
    void ClearItemData(HTREEITEM item);

    // --- Enumeration --------------------------------------------------------------------
    HTREEITEM GetRootItem() const;                 // first top-level item
    HTREEITEM GetChildItem(HTREEITEM item) const;  // TVI_ROOT: first top-level item
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const;
    HTREEITEM GetParentItem(HTREEITEM item) const;  // null for a top-level item
    bool ItemHasChildren(HTREEITEM item) const;
    int GetChildCount(HTREEITEM parent) const;              // TVI_ROOT: number of top-level items
    HTREEITEM GetChildAt(HTREEITEM parent, int row) const;  // null when out of range
    int GetItemRow(HTREEITEM item) const;                   // position among its siblings, or -1
    int GetCount() const { return m_nCount; }               // all items

    // --- Selection and expansion --------------------------------------------------------
    HTREEITEM GetSelectedItem() const { return m_hSelected; }
    // Selects the item (null deselects) and tells the listeners when the selection changed.
    bool SelectItem(HTREEITEM item);
    // True when the item is expanded (the view keeps this in step with what it shows).
    bool IsItemExpanded(HTREEITEM item) const;
    void Expand(HTREEITEM item, bool expand);

    // --- Operations of the tree ---------------------------------------------------------
    // The names from the top-level ancestor down to the item, joined by m_chPathSeparator.
    std::string GetItemPath(HTREEITEM item) const;
    // Sets a status and recomputes the ancestors (the rule is in ItemTreeOperations.cpp).
    void SetItemStatus(HTREEITEM item, int image, int selectedImage, bool forceChildren,
                       int threshold);
    // The first item in pre-order below `parent` whose key (path TAB data) equals `key`,
    // ignoring letter case; null when none or when parent is null.
    HTREEITEM FindItemByKey(std::string_view key, HTREEITEM parent) const;
    // The first item in pre-order below `parent` whose image equals `status`.
    HTREEITEM FindItemWithStatus(int status, HTREEITEM parent) const;
    // Appends a copy of the source with its subtree to the target parent (null: top level),
    // selects the copy and returns it. Statuses of the target's ancestors stay as they are.
    HTREEITEM CopyItem(HTREEITEM targetParent, HTREEITEM source);
    // The same without selecting anything. The source may be an item of another tree: names,
    // images and data are copied exactly, whatever characters they hold.
    HTREEITEM CopySubtree(HTREEITEM targetParent, HTREEITEM source);
    virtual void CopyItemData(HTREEITEM target, HTREEITEM source);
    // True when `ancestor` lies above the item; an item is not its own descendant.
    bool IsDescendantOf(HTREEITEM item, HTREEITEM ancestor) const;
    // Visits `first`, the siblings after it and all their descendants in pre-order, each with
    // its path (as GetItemPath gives it, valid during the call). The tree must not change
    // during the walk.
    void ForEachItemWithPath(HTREEITEM first,
                             const std::function<void(HTREEITEM, std::string_view)>& visit) const;

    // --- Item lines (ItemLines.cpp) -----------------------------------------------------
    // Appends the lines of `first`, its following siblings and all their descendants, in
    // pre-order; TVI_ROOT clears the list and writes the whole tree. Returns the list's size.
    int WriteItemLines(std::vector<std::string>& list, HTREEITEM first) const;
    // Visits the same lines one by one without keeping them: each is valid during its call.
    void ForEachItemLine(HTREEITEM first, const std::function<void(std::string_view)>& visit) const;
    // Inserts the items the lines describe after the existing ones; returns the lines read.
    int ReadItemLines(const std::vector<std::string>& list);
    static ItemLine ParseItemLine(std::string_view line);
    // The plain line of an item whose names hold no "|" and no TAB.
    static std::string FormatItemLine(const ItemLine& line);

    // --- Persistence (the file named by m_strFileName; empty: none) ---------------------
    void SetFileName(const std::string& name) { m_strFileName = name; }
    const std::string& GetFileName() const { return m_strFileName; }
    // Called by the window when the tree is attached: loads the saved tree. A missing file
    // leaves the tree as it is. A file that cannot be read (damaged, truncated, unreadable) is
    // set aside as "<name>.broken-<date>-<time>" and the message sink names it; the tree then
    // starts as it does without a file. When it cannot even be moved, it is left alone and
    // this tree does not save over it.
    void OnAttach();
    // Called by the window when the tree is destroyed: saves the tree. A failure is reported
    // through the message sink with the file's name and the reason.
    void OnDestroy();
    // Writes the tree to its file now (atomically, through a symbolic link to its target).
    // False with the file's name and the reason in `error` when that failed; true without a
    // file name.
    bool SaveFile(std::string& error);
    // The same without noting the save: it only reads the items, so another thread may run
    // it while nothing changes the tree. MarkSaved then notes the revision it wrote.
    bool WriteFile(std::string& error) const;
    void MarkSaved(std::uint64_t revision) { m_nSavedRevision = revision; }
    // Grows with every change of what the file holds: items, names, data and statuses.
    std::uint64_t GetRevision() const { return m_nRevision; }
    // The tree differs from what it last loaded from or saved to its file.
    bool IsModified() const { return m_nRevision != m_nSavedRevision; }

    // --- Configuration and editing state ------------------------------------------------
    void EnableDrag(bool on) { m_bDragEnabled = on; }
    void SetLeafOnlyDrag(bool on) { m_bLeafOnlyDrag = on; }
    void SetContextMenu(int menuId, PrepareMenuCallback prepare);
    // Makes the first top-level item named `name` (ignoring case) the drop folder; with no
    // such item nothing changes. Returns true when one was found.
    bool SetDropFolder(const std::string& name, bool restrictDeleteKey);
    // Makes this top-level item the drop folder; null or an item below the top level changes
    // nothing. Returns true when the item became the drop folder.
    bool SetDropFolder(HTREEITEM folder, bool restrictDeleteKey);

    HTREEITEM GetDropFolder() const { return m_hDropFolder; }
    HTREEITEM GetContextItem() const { return m_hContextItem; }
    void SetContextItem(HTREEITEM item) { m_hContextItem = item; }
    HTREEITEM GetDragItem() const { return m_hDragItem; }
    void SetDragItem(HTREEITEM item) { m_hDragItem = item; }
    bool IsDragging() const { return m_bDragging; }
    void SetDragging(bool on) { m_bDragging = on; }
    bool IsDragEnabled() const { return m_bDragEnabled; }
    // While locked, the user's edits (drag and drop, the Delete key, the popup commands) do
    // nothing: the program is rebuilding the tree and would lose them.
    void LockUserEdits(bool locked) { m_bUserEditsLocked = locked; }
    bool AreUserEditsLocked() const { return m_bUserEditsLocked; }
    bool IsLeafOnlyDrag() const { return m_bLeafOnlyDrag; }
    bool IsDeleteKeyEnabled() const { return m_bDeleteKey; }
    void EnableDeleteKey(bool on) { m_bDeleteKey = on; }
    bool IsDeleteRestricted() const { return m_bRestrictDelete; }
    int GetContextMenuId() const { return m_nContextMenuId; }
    PrepareMenuCallback GetPrepareMenuCallback() const { return m_pfnPrepareMenu; }
    int GetScrollDelay() const { return m_nScrollDelay; }
    int GetScrollMargin() const { return m_nScrollMargin; }
    int GetScrollInterval() const { return m_nScrollInterval; }
    char GetPathSeparator() const { return m_chPathSeparator; }

private:
    TreeItem* Resolve(HTREEITEM item) const;  // TVI_ROOT -> the root, null stays null
    void JoinNames(const TreeItem* item, std::string& joined) const;
    void Notify(void (ItemTreeListener::*event)(HTREEITEM), HTREEITEM item) const;
    int AnnounceDeletion(TreeItem* top);
    // Clears the selection and announces the deletion of every item.
    void AnnounceDeletionOfAll();
    void ForgetSubtree(TreeItem* item);
    // Destroys the item and its subtree, which no longer hang in the tree.
    void FreeSubtree(TreeItem* top);
    // Items, names or data changed: the key index is stale and the file is behind.
    void NoteContentChange() {
        m_keyIndexValid = false;
        ++m_nRevision;
    }
    void BuildKeyIndex() const;
    void RecomputeAncestors(TreeItem* item, int image, int selectedImage);
    void SetAsideUnreadableFile(const std::string& reason);
    // The same over an array of lines (std::string or std::string_view).
    template <typename Line>
    int ReadItemLines(const Line* lines, size_t count);

    ItemStorage m_storage;             // every item but the root, and the names
    std::unique_ptr<TreeItem> m_root;  // invisible; its children are the top-level items
    int m_nCount = 0;
    HTREEITEM m_hSelected = nullptr;
    std::vector<ItemTreeListener*> m_listeners;
    TreeMessageSink* m_pMessageSink = nullptr;
    int m_nBulkDepth = 0;
    std::uint64_t m_nRevision = 0;       // grows with every change of what the file holds
    std::uint64_t m_nSavedRevision = 0;  // the revision the file holds

    // Hash of the lower-cased item key -> the items with that hash, in pre-order; rebuilt on
    // demand after a change of structure, names or data.
    mutable std::unordered_map<size_t, std::vector<HTREEITEM>> m_keyIndex;
    mutable bool m_keyIndexValid = false;

    HTREEITEM m_hContextItem = nullptr;
    PrepareMenuCallback m_pfnPrepareMenu = nullptr;
    HTREEITEM m_hDropFolder = nullptr;
    int m_nScrollDelay = 100;
    int m_nScrollMargin = 10;
    int m_nScrollInterval = 100;
    bool m_bDragEnabled = false;
    bool m_bDragging = false;
    bool m_bDeleteKey = true;
    bool m_bRestrictDelete = false;
    bool m_bLeafOnlyDrag = false;
    bool m_bUserEditsLocked = false;
    char m_chPathSeparator = '|';
    HTREEITEM m_hDragItem = nullptr;
    int m_nContextMenuId = 0;
    std::string m_strFileName;
};
