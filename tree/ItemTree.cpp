/*
 * Carries out the tree's item operations: inserting, deleting, renaming, changing images and data,
 * walking, selecting, expanding and choosing the drop folder. Items come from m_storage and hang
 * in their parent's children vector below an invisible root, to which Resolve maps TVI_ROOT. Every
 * change raises the revision, and outside a bulk change it is told to the listeners. A deletion
 * runs in a fixed order: clear kept handles and notify, lower counts and image tallies, unhook
 * from the parent, then destroy through the storage. Each parent keeps tallies of its children's
 * images, and every change of a child's image adjusts them.
 */
#include "tree/ItemTree.h"

#include <algorithm>
#include <utility>

#include "platform/ApplicationName.h"
#include "platform/Text.h"
#include "tree/TreeItem.h"

namespace {

// Never inserted or read as an item; only its address is used, as TVI_ROOT.
TreeItem g_rootMarker;

}  // namespace

const HTREEITEM TVI_ROOT = &g_rootMarker;

CItemTree::CItemTree() : m_root(std::make_unique<TreeItem>()) {}

// Only the top-level subtrees are destroyed here, and no listener is told; m_root owns the root
// itself.
CItemTree::~CItemTree() {
    for (TreeItem* top : m_root->children)
        FreeSubtree(top);
}

TreeItem* CItemTree::Resolve(HTREEITEM item) const {
    return item == TVI_ROOT ? m_root.get() : item;
}

// Indexes rather than iterators, so a listener added during a call does not invalidate the walk.
void CItemTree::Notify(void (ItemTreeListener::*event)(HTREEITEM), HTREEITEM item) const {
    for (size_t i = 0; i < m_listeners.size(); ++i)
        (m_listeners[i]->*event)(item);
}

void CItemTree::AddListener(ItemTreeListener* listener) {
    m_listeners.push_back(listener);
}

void CItemTree::RemoveListener(ItemTreeListener* listener) {
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener),
                      m_listeners.end());
}

void CItemTree::ShowMessage(const std::string& text, MessageIcon icon) const {
    if (m_pMessageSink)
        m_pMessageSink->ShowTreeMessage(text, ApplicationName(), icon);
}

void CItemTree::BeginBulkChange() {
    // Post-increment: only the step from depth 0 to 1 tells the listeners, so nested begins stay
    // silent.
    if (m_nBulkDepth++ == 0)
        for (size_t i = 0; i < m_listeners.size(); ++i)
            m_listeners[i]->OnBulkChangeBegin();
}

void CItemTree::EndBulkChange() {
    // An unmatched end is ignored rather than taking the depth below zero.
    if (m_nBulkDepth == 0)
        return;
    if (--m_nBulkDepth == 0)
        for (size_t i = 0; i < m_listeners.size(); ++i)
            m_listeners[i]->OnBulkChangeEnd();
}

// --- Items ----------------------------------------------------------------------------------

HTREEITEM CItemTree::InsertItem(std::string_view name, int image, int selectedImage,
                                HTREEITEM parent) {
    // A null parent means the top level, as TVI_ROOT does.
    TreeItem* owner = parent ? Resolve(parent) : m_root.get();
    // The new item is appended, so its row is the current child count: a parent with 3 children
    // gives row 3.
    const int row = static_cast<int>(owner->children.size());
    if (!IsInBulkChange()) {
        // Listeners get TVI_ROOT for the top level, never the internal root.
        const HTREEITEM shownParent = owner == m_root.get() ? TVI_ROOT : owner;
        for (size_t i = 0; i < m_listeners.size(); ++i)
            m_listeners[i]->OnItemInserting(shownParent, row);
    }
    TreeItem* item = m_storage.NewItem();
    // Storing the name or growing the children can throw; the place is given back, and counts and
    // tallies are untouched because they change only afterwards.
    try {
        item->name = m_storage.StoreName(name);
        owner->children.push_back(item);
    } catch (...) {
        m_storage.DeleteItem(item);
        throw;
    }
    item->image = image;
    item->selectedImage = selectedImage;
    item->parent = owner;
    item->row = row;
    owner->childImages.Add(image, 1);
    owner->childSelectedImages.Add(selectedImage, 1);
    ++m_nCount;
    NoteContentChange();
    if (!IsInBulkChange())
        Notify(&ItemTreeListener::OnItemInserted, item);
    return item;
}

// Clears the handles the tree keeps to the items of this subtree and tells the listeners of
// each item; returns how many there are.
int CItemTree::AnnounceDeletion(TreeItem* top) {
    int count = 0;
    top->ForEachInSubtree([&](TreeItem* item) {
        // Kept handles are cleared before the listener hears of the item.
        if (m_hDropFolder == item)
            m_hDropFolder = nullptr;
        if (m_hContextItem == item)
            m_hContextItem = nullptr;
        if (m_hDragItem == item)
            m_hDragItem = nullptr;
        Notify(&ItemTreeListener::OnItemDeleted, item);
        ++count;
    });
    return count;
}

// Everything a deletion does before the subtree leaves its parent's children: the selection
// inside it cleared, kept handles cleared, listeners told, the counts lowered.
void CItemTree::ForgetSubtree(TreeItem* item) {
    // Selection inside the subtree is cleared, which notifies even during a bulk change.
    if (m_hSelected == item || IsDescendantOf(m_hSelected, item))
        SelectItem(nullptr);
    m_nCount -= AnnounceDeletion(item);
    // Only the subtree's top leaves its parent's tallies; the items below it leave together with
    // their own parents.
    item->parent->childImages.Add(item->image, -1);
    item->parent->childSelectedImages.Add(item->selectedImage, -1);
}

void CItemTree::FreeSubtree(TreeItem* top) {
    top->ForEachInSubtree([this](TreeItem* item) { m_storage.DeleteItem(item); });
}

bool CItemTree::DeleteItem(HTREEITEM item) {
    if (!item)
        return false;
    if (item == TVI_ROOT) {
        DeleteAllItems();
        return true;
    }
    TreeItem* owner = item->parent;
    const bool bulk = IsInBulkChange();
    if (!bulk)
        Notify(&ItemTreeListener::OnSubtreeRemoving, item);
    ForgetSubtree(item);
    // Read after ForgetSubtree and before the erase, while the item still sits at its place.
    const int row = item->Row();
    owner->children.erase(owner->children.begin() + row);
    // Siblings from this row on have shifted down by one, so the parent records that their row
    // numbers are outdated from here.
    owner->firstStaleRow = std::min(owner->firstStaleRow, static_cast<size_t>(row));
    // Destroyed only after the erase, so the parent never holds a destroyed item.
    FreeSubtree(item);
    NoteContentChange();
    if (!bulk)
        Notify(&ItemTreeListener::OnSubtreeRemoved, owner == m_root.get() ? TVI_ROOT : owner);
    return true;
}

void CItemTree::DeleteSiblings(const std::vector<HTREEITEM>& items) {
    if (!IsInBulkChange()) {
        // The view follows each removal by its row: delete one by one.
        for (HTREEITEM item : items)
            DeleteItem(item);
        return;
    }
    TreeItem* owner = nullptr;
    std::vector<bool> doomed;
    size_t firstRow = SIZE_MAX;
    for (HTREEITEM item : items) {
        if (!item || item == TVI_ROOT)
            continue;
        // The first usable item fixes the parent; the rest must be its siblings, because their
        // rows index this one flag vector.
        if (!owner) {
            owner = item->parent;
            doomed.assign(owner->children.size(), false);
        }
        ForgetSubtree(item);
        // ForgetSubtree moves no sibling, so each row is the item's place in the unchanged list.
        const size_t row = static_cast<size_t>(item->Row());
        doomed[row] = true;
        firstRow = std::min(firstRow, row);
    }
    if (!owner)
        return;
    auto& children = owner->children;
    // Compacts in place from the lowest deleted row: with children A B C D and B, D deleted,
    // firstRow is 1, C moves to row 1 and kept ends at 2.
    size_t kept = firstRow;
    for (size_t row = firstRow; row < children.size(); ++row) {
        if (doomed[row])
            FreeSubtree(children[row]);
        else
            children[kept++] = children[row];
    }
    children.resize(kept);
    owner->firstStaleRow = std::min(owner->firstStaleRow, firstRow);
    NoteContentChange();
}

void CItemTree::DeleteAllItems() {
    BeginBulkChange();
    // Announced before anything is destroyed, so listeners can still read every item in
    // OnItemDeleted.
    AnnounceDeletionOfAll();
    for (TreeItem* top : m_root->children)
        FreeSubtree(top);
    // Cleared only once every item is destroyed, as Clear requires; names and data go with it.
    m_storage.Clear();
    // A fresh root drops the old child list and image tallies.
    m_root = std::make_unique<TreeItem>();
    m_nCount = 0;
    NoteContentChange();
    EndBulkChange();
}

void CItemTree::SwapItems(CItemTree& other) {
    BeginBulkChange();
    other.BeginBulkChange();
    // Each tree announces the loss of its own items while they still hang in it.
    AnnounceDeletionOfAll();
    other.AnnounceDeletionOfAll();
    // A moved storage takes its blocks along, so the exchanged items and texts keep their
    // addresses and the root pointers stay valid.
    std::swap(m_storage, other.m_storage);
    std::swap(m_root, other.m_root);
    std::swap(m_nCount, other.m_nCount);
    NoteContentChange();
    other.NoteContentChange();
    other.EndBulkChange();
    EndBulkChange();
}

void CItemTree::AnnounceDeletionOfAll() {
    SelectItem(nullptr);
    // With every item gone, so is every handle kept to one; only listeners need the walk.
    m_hDropFolder = m_hContextItem = m_hDragItem = nullptr;
    if (m_listeners.empty())
        return;
    for (TreeItem* top : m_root->children)
        AnnounceDeletion(top);
}

std::string_view CItemTree::GetItemText(HTREEITEM item) const {
    return item && item != TVI_ROOT ? item->name : std::string_view();
}

void CItemTree::SetItemText(HTREEITEM item, std::string_view name) {
    // An equal name costs no copy, no revision and no notice.
    if (!item || item == TVI_ROOT || item->name == name)
        return;
    item->name = m_storage.StoreName(name);
    NoteContentChange();
    if (!IsInBulkChange())
        Notify(&ItemTreeListener::OnItemChanged, item);
}

int CItemTree::GetItemImage(HTREEITEM item) const {
    return item && item != TVI_ROOT ? item->image : 0;
}

int CItemTree::GetItemSelectedImage(HTREEITEM item) const {
    return item && item != TVI_ROOT ? item->selectedImage : 0;
}

void CItemTree::SetItemImage(HTREEITEM item, int image, int selectedImage) {
    if (!item || item == TVI_ROOT)
        return;
    if (item->image == image && item->selectedImage == selectedImage)
        return;
    // Moves the item's weight in the parent's tallies from the old images to the new ones.
    item->parent->childImages.Add(item->image, -1);
    item->parent->childSelectedImages.Add(item->selectedImage, -1);
    item->image = image;
    item->selectedImage = selectedImage;
    item->parent->childImages.Add(image, 1);
    item->parent->childSelectedImages.Add(selectedImage, 1);
    // The key index holds path and data only, so images raise the revision without
    // NoteContentChange.
    ++m_nRevision;
    if (!IsInBulkChange())
        Notify(&ItemTreeListener::OnItemChanged, item);
}

std::optional<TreeItemData> CItemTree::GetItemData(HTREEITEM item) const {
    if (!item || item == TVI_ROOT || !item->hasData)
        return std::nullopt;
    return item->data;
}

std::string CItemTree::GetItemDataText(HTREEITEM item) const {
    // No data and empty data give the same empty text.
    return std::string(GetItemData(item).value_or(TreeItemData()));
}

void CItemTree::SetItemData(HTREEITEM item, TreeItemData data) {
    SetItemData(item, StoreData(data));
}

CItemTree::StoredData CItemTree::StoreData(TreeItemData data) {
    StoredData stored;
    stored.m_data = m_storage.StoreData(data);
    return stored;
}

void CItemTree::SetItemData(HTREEITEM item, StoredData data) {
    if (!item || item == TVI_ROOT)
        return;
    // The item only points at the stored text, which lives until the storage is cleared.
    item->data = data.m_data;
    item->hasData = true;
    NoteContentChange();
}

void CItemTree::ClearItemData(HTREEITEM item) {
    if (!item || item == TVI_ROOT)
        return;
    // The stored text stays in the storage until Clear; only the item lets go of it.
    item->data = {};
    item->hasData = false;
    NoteContentChange();
}

// --- Enumeration ----------------------------------------------------------------------------

HTREEITEM CItemTree::GetRootItem() const {
    return GetChildAt(TVI_ROOT, 0);
}

HTREEITEM CItemTree::GetChildItem(HTREEITEM item) const {
    return GetChildAt(item, 0);
}

HTREEITEM CItemTree::GetNextSiblingItem(HTREEITEM item) const {
    // Before the first child the row is -1 and past the last it is the child count; GetChildAt
    // gives null for both.
    return item && item != TVI_ROOT ? GetChildAt(item->parent, item->Row() + 1) : nullptr;
}

HTREEITEM CItemTree::GetPrevSiblingItem(HTREEITEM item) const {
    return item && item != TVI_ROOT ? GetChildAt(item->parent, item->Row() - 1) : nullptr;
}

HTREEITEM CItemTree::GetParentItem(HTREEITEM item) const {
    // Top-level items report no parent rather than the internal root.
    if (!item || item == TVI_ROOT || item->parent == m_root.get())
        return nullptr;
    return item->parent;
}

bool CItemTree::ItemHasChildren(HTREEITEM item) const {
    return GetChildCount(item) > 0;
}

int CItemTree::GetChildCount(HTREEITEM parent) const {
    return parent ? static_cast<int>(Resolve(parent)->children.size()) : 0;
}

HTREEITEM CItemTree::GetChildAt(HTREEITEM parent, int row) const {
    if (!parent || row < 0 || row >= GetChildCount(parent))
        return nullptr;
    return Resolve(parent)->children[row];
}

int CItemTree::GetItemRow(HTREEITEM item) const {
    return item && item != TVI_ROOT ? item->Row() : -1;
}

// --- Selection and expansion ----------------------------------------------------------------

bool CItemTree::SelectItem(HTREEITEM item) {
    // The root cannot be selected; reselecting the current item succeeds without a notice.
    if (item == TVI_ROOT)
        return false;
    if (item == m_hSelected)
        return true;
    m_hSelected = item;
    Notify(&ItemTreeListener::OnSelectionChanged, item);
    return true;
}

bool CItemTree::IsItemExpanded(HTREEITEM item) const {
    return item && item != TVI_ROOT && item->expanded;
}

void CItemTree::Expand(HTREEITEM item, bool expand) {
    if (!item || item == TVI_ROOT || item->expanded == expand)
        return;
    item->expanded = expand;
    if (!IsInBulkChange())
        Notify(&ItemTreeListener::OnItemExpandedChanged, item);
}

// --- Configuration --------------------------------------------------------------------------

void CItemTree::SetContextMenu(int menuId, PrepareMenuCallback prepare) {
    m_nContextMenuId = menuId;
    m_pfnPrepareMenu = prepare;
}

bool CItemTree::SetDropFolder(const std::string& name, bool restrictDeleteKey) {
    for (TreeItem* top : m_root->children) {
        // Only top-level items are searched; the first match wins and sets the delete restriction
        // with it.
        if (text::EqualsNoCase(top->name, name)) {
            m_hDropFolder = top;
            m_bRestrictDelete = restrictDeleteKey;
            return true;
        }
    }
    return false;
}

bool CItemTree::SetDropFolder(HTREEITEM folder, bool restrictDeleteKey) {
    if (!folder || folder == TVI_ROOT || folder->parent != m_root.get())
        return false;
    m_hDropFolder = folder;
    m_bRestrictDelete = restrictDeleteKey;
    return true;
}
