#pragma once

#include <vector>

#include "monitor/ReadItemIndex.h"
#include "tree/ItemTree.h"

// Where the user is in the tree, told by path and data as read marks are, so that a rebuilt
// tree can show the same place: the folders that are open and the item that is selected, and
// the items the user read in the old tree after the rebuild had taken its read marks.
class TreePlace {
public:
    // The open folders and the selected item of the tree.
    static TreePlace Of(const CItemTree& tree);
    // An item read after the rebuild gathered the read marks; it is read in the new tree too.
    void AddReadMark(ItemKey key) { m_readMarks.push_back(std::move(key)); }

    // In the tree: opens the folders that match the open ones, marks read the unread items
    // that match the late read marks (each mark one item), and returns the item that matches
    // the selected one, null when there is none. Where several items share a key, the k-th
    // old one stands for the k-th new one in pre-order.
    HTREEITEM RestoreIn(CItemTree& tree) const;

private:
    std::vector<ItemKey> m_openFolders;
    std::vector<ItemKey> m_selected;  // none or one
    std::vector<ItemKey> m_readMarks;
};
