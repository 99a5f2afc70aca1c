#include "monitor/TreePlace.h"

#include <string_view>

namespace {

ItemKey KeyOf(const CItemTree& tree, HTREEITEM item) {
    return {tree.GetItemPath(item), tree.GetItemDataText(item)};
}

// Open folders may hold open folders while closed themselves: the view keeps them open for
// when their parent opens again. Only items with children are looked at.
void CollectOpenFolders(const CItemTree& tree, HTREEITEM parent, std::vector<ItemKey>& open) {
    for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item)) {
        if (!tree.ItemHasChildren(item))
            continue;
        if (tree.IsItemExpanded(item))
            open.push_back(KeyOf(tree, item));
        CollectOpenFolders(tree, item, open);
    }
}

// The keys as old items of an index, to recognise among new ones. The index refers to the
// keys' data, which must outlive it.
ReadItemIndex IndexOf(const std::vector<ItemKey>& keys) {
    ReadItemIndex index;
    for (const ItemKey& key : keys)
        index.AddReadItem(key.path, key.data);
    return index;
}

// The items of an index's matches, in the order they were offered to it.
std::vector<HTREEITEM> Matched(ReadItemIndex& index, const std::vector<HTREEITEM>& offered) {
    std::vector<HTREEITEM> matched;
    if (offered.empty())
        return matched;
    const std::vector<bool> match = index.MatchNewItems();
    for (std::size_t i = 0; i < offered.size(); ++i)
        if (match[i])
            matched.push_back(offered[i]);
    return matched;
}

}  // namespace

TreePlace TreePlace::Of(const CItemTree& tree) {
    TreePlace place;
    CollectOpenFolders(tree, TVI_ROOT, place.m_openFolders);
    if (const HTREEITEM selected = tree.GetSelectedItem())
        place.m_selected.push_back(KeyOf(tree, selected));
    return place;
}

HTREEITEM TreePlace::RestoreIn(CItemTree& tree) const {
    if (m_openFolders.empty() && m_selected.empty() && m_readMarks.empty())
        return nullptr;
    ReadItemIndex open = IndexOf(m_openFolders);
    ReadItemIndex selected = IndexOf(m_selected);
    ReadItemIndex read = IndexOf(m_readMarks);
    // One walk offers each index the items it is about: folders, every item, unread items.
    std::vector<HTREEITEM> folders, items, unread;
    tree.ForEachItemWithPath(tree.GetRootItem(), [&](HTREEITEM item, std::string_view path) {
        const TreeItemData data = tree.GetItemData(item).value_or(TreeItemData());
        if (!open.Empty() && tree.ItemHasChildren(item)) {
            open.AddNewItem(path, data);
            folders.push_back(item);
        }
        if (!selected.Empty()) {
            selected.AddNewItem(path, data);
            items.push_back(item);
        }
        if (!read.Empty() && tree.GetItemImage(item) != StatusRead) {
            read.AddNewItem(path, data);
            unread.push_back(item);
        }
    });
    for (HTREEITEM folder : Matched(open, folders))
        tree.Expand(folder, true);
    for (HTREEITEM item : Matched(read, unread))
        tree.SetItemStatus(item, StatusRead, StatusRead, false, 0);
    const std::vector<HTREEITEM> reselected = Matched(selected, items);
    return reselected.empty() ? nullptr : reselected.front();
}
