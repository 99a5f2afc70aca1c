#include "tree/ItemTree.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "platform/ApplicationName.h"
#include "platform/Text.h"

namespace {

// How many direct children carry each status, so that a folder's largest child status is
// known without a walk over a folder of thousands of items. Values outside 0..3 are only
// counted; a folder with any of them falls back to the walk.
struct StatusCounts {
    int count[4] = {};
    int other = 0;

    void Add(int value, int delta) {
        if (value >= 0 && value < 4)
            count[value] += delta;
        else
            other += delta;
    }
    // The largest counted value; `none` when nothing is counted.
    int Max(int none) const {
        for (int value = 3; value >= 0; --value)
            if (count[value] > 0)
                return value;
        return none;
    }
};

}  // namespace

class TreeItem {
public:
    std::string name;
    int image = 0;
    int selectedImage = 0;
    std::unique_ptr<TreeItemData> data;
    bool expanded = false;
    TreeItem* parent = nullptr;
    int row = 0;  // position in parent->children
    std::vector<std::unique_ptr<TreeItem>> children;
    StatusCounts childImages;
    StatusCounts childSelectedImages;
};

namespace {

TreeItem g_rootMarker;

// Visits `top` and every item below it in pre-order without recursion, so that a tree of any
// depth is safe.
void ForEachInSubtree(TreeItem* top, const std::function<void(TreeItem*)>& visit) {
    std::vector<TreeItem*> stack{top};
    while (!stack.empty()) {
        TreeItem* item = stack.back();
        stack.pop_back();
        visit(item);
        for (auto it = item->children.rbegin(); it != item->children.rend(); ++it)
            stack.push_back(it->get());
    }
}

// Frees a subtree level by level; the default destructor would recurse once per level.
void Destroy(std::unique_ptr<TreeItem> top) {
    std::vector<std::unique_ptr<TreeItem>> pending;
    pending.push_back(std::move(top));
    while (!pending.empty()) {
        std::unique_ptr<TreeItem> item = std::move(pending.back());
        pending.pop_back();
        for (auto& child : item->children)
            pending.push_back(std::move(child));
    }
}

int LargestChildImage(const TreeItem* item, int none, bool selected) {
    const StatusCounts& counts = selected ? item->childSelectedImages : item->childImages;
    if (counts.other == 0)
        return counts.Max(none);
    int largest = none;
    for (const auto& child : item->children)
        largest = std::max(largest, selected ? child->selectedImage : child->image);
    return largest;
}

}  // namespace

const HTREEITEM TVI_ROOT = &g_rootMarker;

CItemTree::CItemTree() : m_root(std::make_unique<TreeItem>()) {}

CItemTree::~CItemTree() {
    Destroy(std::move(m_root));
}

TreeItem* CItemTree::Resolve(HTREEITEM item) const {
    return item == TVI_ROOT ? m_root.get() : item;
}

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
    if (m_nBulkDepth++ == 0)
        for (size_t i = 0; i < m_listeners.size(); ++i)
            m_listeners[i]->OnBulkChangeBegin();
}

void CItemTree::EndBulkChange() {
    if (m_nBulkDepth == 0)
        return;
    if (--m_nBulkDepth == 0)
        for (size_t i = 0; i < m_listeners.size(); ++i)
            m_listeners[i]->OnBulkChangeEnd();
}

// --- Items ----------------------------------------------------------------------------------

HTREEITEM CItemTree::InsertItem(const std::string& name, int image, int selectedImage,
                                HTREEITEM parent) {
    TreeItem* owner = parent ? Resolve(parent) : m_root.get();
    const int row = static_cast<int>(owner->children.size());
    if (!IsInBulkChange()) {
        const HTREEITEM shownParent = owner == m_root.get() ? TVI_ROOT : owner;
        for (size_t i = 0; i < m_listeners.size(); ++i)
            m_listeners[i]->OnItemInserting(shownParent, row);
    }
    auto item = std::make_unique<TreeItem>();
    item->name = name;
    item->image = image;
    item->selectedImage = selectedImage;
    item->parent = owner;
    item->row = row;
    owner->childImages.Add(image, 1);
    owner->childSelectedImages.Add(selectedImage, 1);
    TreeItem* inserted = item.get();
    owner->children.push_back(std::move(item));
    ++m_nCount;
    InvalidateKeyIndex();
    if (!IsInBulkChange())
        Notify(&ItemTreeListener::OnItemInserted, inserted);
    return inserted;
}

void CItemTree::ForgetHandles(TreeItem* item) {
    if (m_hDropFolder == item)
        m_hDropFolder = nullptr;
    if (m_hContextItem == item)
        m_hContextItem = nullptr;
    if (m_hDragItem == item)
        m_hDragItem = nullptr;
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
    if (m_hSelected == item || IsDescendantOf(m_hSelected, item))
        SelectItem(nullptr);
    int removed = 0;
    ForEachInSubtree(item, [&](TreeItem* gone) {
        ForgetHandles(gone);
        Notify(&ItemTreeListener::OnItemDeleted, gone);
        ++removed;
    });
    owner->childImages.Add(item->image, -1);
    owner->childSelectedImages.Add(item->selectedImage, -1);
    const int row = item->row;
    std::unique_ptr<TreeItem> detached = std::move(owner->children[row]);
    owner->children.erase(owner->children.begin() + row);
    for (size_t i = row; i < owner->children.size(); ++i)
        owner->children[i]->row = static_cast<int>(i);
    m_nCount -= removed;
    Destroy(std::move(detached));
    InvalidateKeyIndex();
    if (!bulk)
        Notify(&ItemTreeListener::OnSubtreeRemoved, owner == m_root.get() ? TVI_ROOT : owner);
    return true;
}

void CItemTree::DeleteAllItems() {
    BeginBulkChange();
    SelectItem(nullptr);
    for (auto& top : m_root->children) {
        ForEachInSubtree(top.get(), [&](TreeItem* gone) {
            ForgetHandles(gone);
            Notify(&ItemTreeListener::OnItemDeleted, gone);
        });
    }
    Destroy(std::exchange(m_root, std::make_unique<TreeItem>()));
    m_nCount = 0;
    InvalidateKeyIndex();
    EndBulkChange();
}

const std::string& CItemTree::GetItemText(HTREEITEM item) const {
    static const std::string empty;
    return item && item != TVI_ROOT ? item->name : empty;
}

void CItemTree::SetItemText(HTREEITEM item, const std::string& name) {
    if (!item || item == TVI_ROOT || item->name == name)
        return;
    item->name = name;
    InvalidateKeyIndex();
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
    item->parent->childImages.Add(item->image, -1);
    item->parent->childSelectedImages.Add(item->selectedImage, -1);
    item->image = image;
    item->selectedImage = selectedImage;
    item->parent->childImages.Add(image, 1);
    item->parent->childSelectedImages.Add(selectedImage, 1);
    if (!IsInBulkChange())
        Notify(&ItemTreeListener::OnItemChanged, item);
}

const TreeItemData* CItemTree::GetItemData(HTREEITEM item) const {
    return item && item != TVI_ROOT ? item->data.get() : nullptr;
}

std::string CItemTree::GetItemDataText(HTREEITEM item) const {
    const TreeItemData* data = GetItemData(item);
    return data ? *data : std::string();
}

void CItemTree::SetItemData(HTREEITEM item, TreeItemData data) {
    if (!item || item == TVI_ROOT)
        return;
    item->data = std::make_unique<TreeItemData>(std::move(data));
    InvalidateKeyIndex();
}

void CItemTree::ClearItemData(HTREEITEM item) {
    if (!item || item == TVI_ROOT)
        return;
    item->data.reset();
    InvalidateKeyIndex();
}

// --- Enumeration ----------------------------------------------------------------------------

HTREEITEM CItemTree::GetRootItem() const {
    return GetChildAt(TVI_ROOT, 0);
}

HTREEITEM CItemTree::GetChildItem(HTREEITEM item) const {
    return GetChildAt(item, 0);
}

HTREEITEM CItemTree::GetNextSiblingItem(HTREEITEM item) const {
    return item && item != TVI_ROOT ? GetChildAt(item->parent, item->row + 1) : nullptr;
}

HTREEITEM CItemTree::GetPrevSiblingItem(HTREEITEM item) const {
    return item && item != TVI_ROOT ? GetChildAt(item->parent, item->row - 1) : nullptr;
}

HTREEITEM CItemTree::GetParentItem(HTREEITEM item) const {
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
    return Resolve(parent)->children[row].get();
}

int CItemTree::GetItemRow(HTREEITEM item) const {
    return item && item != TVI_ROOT ? item->row : -1;
}

// --- Selection and expansion ----------------------------------------------------------------

bool CItemTree::SelectItem(HTREEITEM item) {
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

// --- Operations -----------------------------------------------------------------------------

// Joins the names from the top level down to `item` with the separator into `joined` and
// returns the length of the item's path within it: a separator belongs to the path only when
// a non-empty name follows, so trailing empty names add none.
size_t CItemTree::JoinNames(const TreeItem* item, std::string& joined) const {
    std::vector<const std::string*> names;
    for (const TreeItem* at = item; at && at != m_root.get(); at = at->parent)
        names.push_back(&at->name);
    size_t pathLength = 0;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (it != names.rbegin()) joined += m_chPathSeparator;
        joined += **it;
        if (!(*it)->empty()) pathLength = joined.size();
    }
    return pathLength;
}

std::string CItemTree::GetItemPath(HTREEITEM item) const {
    std::string path;
    if (item != TVI_ROOT) path.resize(JoinNames(item, path));
    return path;
}

// Sets the item to (max of I and its children, max of S and its children), or forces its
// children at or above the threshold to (I, S) and sets the item to (I, S). Each ancestor then
// takes that status when it is lower, or else the largest of it and its own children's, so
// marking the last unread item of a folder read turns the folder read as well.
void CItemTree::SetItemStatus(HTREEITEM item, int image, int selectedImage, bool forceChildren,
                              int threshold) {
    if (!item || item == TVI_ROOT)
        return;
    int f = image;
    int g = selectedImage;
    if (forceChildren) {
        for (const auto& child : item->children)
            if (child->image >= threshold)
                SetItemImage(child.get(), image, selectedImage);
    } else {
        f = std::max(f, LargestChildImage(item, f, false));
        g = std::max(g, LargestChildImage(item, g, true));
    }
    SetItemImage(item, f, g);
    for (TreeItem* up = item->parent; up != m_root.get(); up = up->parent) {
        if (up->image < f || up->selectedImage < g)
            SetItemImage(up, f, g);
        else
            SetItemImage(up, std::max(f, LargestChildImage(up, f, false)),
                         std::max(g, LargestChildImage(up, g, true)));
    }
}

HTREEITEM CItemTree::FindItemWithStatus(int status, HTREEITEM parent) const {
    if (!parent)
        return nullptr;
    HTREEITEM found = nullptr;
    for (const auto& top : Resolve(parent)->children) {
        ForEachInSubtree(top.get(), [&](TreeItem* item) {
            if (!found && item->image == status)
                found = item;
        });
        if (found)
            break;
    }
    return found;
}

HTREEITEM CItemTree::CopyItem(HTREEITEM targetParent, HTREEITEM source) {
    if (!source || source == TVI_ROOT)
        return nullptr;
    // List the source subtree first, so that copying into the source's own subtree copies
    // what was there and ends.
    std::vector<std::pair<TreeItem*, int>> items;  // item, depth below the source
    std::vector<std::pair<TreeItem*, int>> stack{{source, 0}};
    while (!stack.empty()) {
        const auto [item, depth] = stack.back();
        stack.pop_back();
        items.emplace_back(item, depth);
        for (auto it = item->children.rbegin(); it != item->children.rend(); ++it)
            stack.emplace_back(it->get(), depth + 1);
    }
    std::vector<HTREEITEM> parents{targetParent ? targetParent : TVI_ROOT};
    HTREEITEM copy = nullptr;
    for (const auto& [item, depth] : items) {
        parents.resize(depth + 1);
        HTREEITEM inserted =
            InsertItem(item->name, item->image, item->selectedImage, parents[depth]);
        CopyItemData(inserted, item);
        parents.push_back(inserted);
        if (!copy)
            copy = inserted;
    }
    SelectItem(copy);
    return copy;
}

void CItemTree::CopyItemData(HTREEITEM target, HTREEITEM source) {
    if (const TreeItemData* data = GetItemData(source))
        SetItemData(target, *data);
}

bool CItemTree::IsDescendantOf(HTREEITEM item, HTREEITEM ancestor) const {
    if (!item || !ancestor || item == TVI_ROOT)
        return false;
    const TreeItem* wanted = Resolve(ancestor);
    for (const TreeItem* up = item->parent; up; up = up->parent)
        if (up == wanted)
            return true;
    return false;
}

// --- Key search -----------------------------------------------------------------------------

// Paths are built along the walk rather than per item, so that a walk over the whole tree
// costs one pass however deep it is.
void CItemTree::ForEachItemWithPath(
    HTREEITEM first, const std::function<void(HTREEITEM, const std::string&)>& visit) const {
    if (!first || first == TVI_ROOT)
        return;
    struct Frame {
        const TreeItem* item;
        size_t next;
        size_t joinedLength;  // all names down to this item, joined by the separator
        size_t pathLength;    // the same without trailing empty names: the item's path
    };
    std::string joined;
    const size_t parentPathLength = JoinNames(first->parent, joined);
    std::string path;
    std::vector<Frame> stack{
        {first->parent, static_cast<size_t>(first->row), joined.size(), parentPathLength}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.item->children.size()) {
            stack.pop_back();
            continue;
        }
        TreeItem* child = frame.item->children[frame.next++].get();
        joined.resize(frame.joinedLength);
        if (frame.item != m_root.get())
            joined += m_chPathSeparator;
        joined += child->name;
        const size_t pathLength = child->name.empty() ? frame.pathLength : joined.size();
        path.assign(joined, 0, pathLength);
        const size_t joinedLength = joined.size();
        visit(child, path);
        stack.push_back({child, 0, joinedLength, pathLength});
    }
}

// Indexes every item under the hash of its lower-cased key, in pre-order.
void CItemTree::BuildKeyIndex() const {
    m_keyIndex.clear();
    std::string key;
    ForEachItemWithPath(GetRootItem(), [&](HTREEITEM item, const std::string& path) {
        key.assign(path);
        key += '\t';
        if (item->data)
            key += *item->data;
        m_keyIndex[std::hash<std::string>()(text::ToLower(key))].push_back(item);
    });
    m_keyIndexValid = true;
}

HTREEITEM CItemTree::FindItemByKey(std::string_view key, HTREEITEM parent) const {
    if (!parent)
        return nullptr;
    if (!m_keyIndexValid)
        BuildKeyIndex();
    const auto found = m_keyIndex.find(std::hash<std::string>()(text::ToLower(key)));
    if (found == m_keyIndex.end())
        return nullptr;
    for (HTREEITEM item : found->second) {
        if (parent != TVI_ROOT && !IsDescendantOf(item, parent))
            continue;
        if (text::EqualsNoCase(key, GetItemPath(item) + '\t' + GetItemDataText(item)))
            return item;
    }
    return nullptr;
}

// --- Configuration --------------------------------------------------------------------------

void CItemTree::SetContextMenu(int menuId, PrepareMenuCallback prepare) {
    m_nContextMenuId = menuId;
    m_pfnPrepareMenu = prepare;
}

bool CItemTree::SetDropFolder(const std::string& name, bool restrictDeleteKey) {
    for (const auto& top : m_root->children) {
        if (text::EqualsNoCase(top->name, name)) {
            m_hDropFolder = top.get();
            m_bRestrictDelete = restrictDeleteKey;
            return true;
        }
    }
    return false;
}
