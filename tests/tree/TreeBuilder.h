#pragma once

#include <string>
#include <vector>

#include "tree/ItemTree.h"

// Builds test trees from paths: each entry appends one item below the item of the same path
// prefix inserted last, e.g. {"News", "News|Item"}.
struct TreeEntry {
    std::string path;
    int image = 0;
    const char* data = nullptr;  // null: no data
};

inline HTREEITEM FindChild(const CItemTree& tree, HTREEITEM parent, const std::string& name) {
    HTREEITEM found = nullptr;
    for (HTREEITEM c = tree.GetChildItem(parent); c; c = tree.GetNextSiblingItem(c))
        if (tree.GetItemText(c) == name)
            found = c;
    return found;
}

// The item with this path (the last inserted where names repeat); TVI_ROOT for "".
inline HTREEITEM ItemAt(const CItemTree& tree, const std::string& path) {
    HTREEITEM item = TVI_ROOT;
    size_t start = 0;
    while (item && start <= path.size() && !path.empty()) {
        const size_t bar = path.find('|', start);
        const size_t end = bar == std::string::npos ? path.size() : bar;
        item = FindChild(tree, item, path.substr(start, end - start));
        start = end + 1;
    }
    return item;
}

inline void Build(CItemTree& tree, const std::vector<TreeEntry>& entries) {
    for (const TreeEntry& e : entries) {
        const size_t bar = e.path.rfind('|');
        const HTREEITEM parent =
            bar == std::string::npos ? TVI_ROOT : ItemAt(tree, e.path.substr(0, bar));
        const HTREEITEM item = tree.InsertItem(
            bar == std::string::npos ? e.path : e.path.substr(bar + 1), e.image, e.image, parent);
        if (e.data)
            tree.SetItemData(item, e.data);
    }
}
