// The operations other parts of the program run on the tree: paths, statuses, searches and
// copies.

#include <algorithm>
#include <optional>

#include "platform/Text.h"
#include "tree/ItemTree.h"
#include "tree/TreeItem.h"

// Appends the names from the top level down to `item`, joined by the separator, to `joined`.
// Every level adds a separator, also before or after an empty name, so the depth of an item
// is always the number of separators in its path.
void CItemTree::JoinNames(const TreeItem* item, std::string& joined) const {
    std::vector<std::string_view> names;
    for (const TreeItem* at = item; at && at != m_root.get(); at = at->parent)
        names.push_back(at->name);
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (it != names.rbegin())
            joined += m_chPathSeparator;
        joined += *it;
    }
}

std::string CItemTree::GetItemPath(HTREEITEM item) const {
    std::string path;
    if (item != TVI_ROOT)
        JoinNames(item, path);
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
        for (TreeItem* child : item->children)
            if (child->image >= threshold)
                SetItemImage(child, image, selectedImage);
    } else {
        f = std::max(f, item->LargestChildImage(f, false));
        g = std::max(g, item->LargestChildImage(g, true));
    }
    SetItemImage(item, f, g);
    for (TreeItem* up = item->parent; up != m_root.get(); up = up->parent) {
        if (up->image < f || up->selectedImage < g)
            SetItemImage(up, f, g);
        else
            SetItemImage(up, std::max(f, up->LargestChildImage(f, false)),
                         std::max(g, up->LargestChildImage(g, true)));
    }
}

HTREEITEM CItemTree::FindItemWithStatus(int status, HTREEITEM parent) const {
    if (!parent)
        return nullptr;
    for (TreeItem* top : Resolve(parent)->children) {
        if (TreeItem* found =
                top->FindInSubtree([status](TreeItem* item) { return item->image == status; }))
            return found;
    }
    return nullptr;
}

HTREEITEM CItemTree::CopyItem(HTREEITEM targetParent, HTREEITEM source) {
    const HTREEITEM copy = CopySubtree(targetParent, source);
    if (copy)
        SelectItem(copy);
    return copy;
}

HTREEITEM CItemTree::CopySubtree(HTREEITEM targetParent, HTREEITEM source) {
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
            stack.emplace_back(*it, depth + 1);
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
    return copy;
}

void CItemTree::CopyItemData(HTREEITEM target, HTREEITEM source) {
    if (const std::optional<TreeItemData> data = GetItemData(source))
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
    HTREEITEM first, const std::function<void(HTREEITEM, std::string_view)>& visit) const {
    if (!first || first == TVI_ROOT)
        return;
    struct Frame {
        const TreeItem* item;
        size_t next;
        size_t pathLength;  // of this item's path, the prefix of its children's paths
    };
    std::string path;
    JoinNames(first->parent, path);
    // A walk from the first child writes no row: the whole tree's walk only reads the items.
    const size_t firstRow =
        first == first->parent->children.front() ? 0 : static_cast<size_t>(first->Row());
    std::vector<Frame> stack{{first->parent, firstRow, path.size()}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.item->children.size()) {
            stack.pop_back();
            continue;
        }
        TreeItem* child = frame.item->children[frame.next++];
        path.resize(frame.pathLength);
        if (frame.item != m_root.get())
            path += m_chPathSeparator;
        path += child->name;
        visit(child, path);
        stack.push_back({child, 0, path.size()});
    }
}

// Indexes every item under the hash of its lower-cased key, in pre-order.
void CItemTree::BuildKeyIndex() const {
    m_keyIndex.clear();
    std::string key;
    ForEachItemWithPath(GetRootItem(), [&](HTREEITEM item, std::string_view path) {
        key.assign(path);
        key += '\t';
        key += item->data;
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
