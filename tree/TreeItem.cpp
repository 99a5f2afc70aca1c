/*
 * Keeps per-folder status counts, renumbers child rows only when asked, and walks subtrees with an
 * explicit stack. Row and LargestChildImage trust firstStaleRow and the two StatusCounts, which
 * the tree's insert and delete code must keep current.
 */
#include "tree/TreeItem.h"

#include <algorithm>

void StatusCounts::Add(int value, int delta) {
    // Slots 0..3 are counted exactly; any other value, such as -1 or 7, only raises `other`, which
    // sends LargestChildImage to walk the children.
    if (value >= 0 && value < 4)
        count[value] += delta;
    else
        other += delta;
}

int StatusCounts::Max(int none) const {
    for (int value = 3; value >= 0; --value)
        if (count[value] > 0)
            return value;
    return none;
}

int TreeItem::Row() {
    // Renumbering runs only when this item lies at or past the stale mark; with the mark at 2,
    // children 2 onward get rows 2, 3, … and the mark is cleared.
    if (parent && static_cast<size_t>(row) >= parent->firstStaleRow) {
        for (size_t i = parent->firstStaleRow; i < parent->children.size(); ++i)
            parent->children[i]->row = static_cast<int>(i);
        parent->firstStaleRow = SIZE_MAX;
    }
    return row;
}

int TreeItem::LargestChildImage(int none, bool selected) const {
    const StatusCounts& counts = selected ? childSelectedImages : childImages;
    if (counts.other == 0)
        return counts.Max(none);
    int largest = none;
    for (const auto& child : children)
        largest = std::max(largest, selected ? child->selectedImage : child->image);
    return largest;
}

TreeItem* TreeItem::FindInSubtree(const std::function<bool(TreeItem*)>& visit) {
    std::vector<TreeItem*> stack{this};
    while (!stack.empty()) {
        TreeItem* item = stack.back();
        stack.pop_back();
        // Pushed in reverse so the first child is popped next, keeping pre-order.
        stack.insert(stack.end(), item->children.rbegin(), item->children.rend());
        if (visit(item))
            return item;
    }
    return nullptr;
}

void TreeItem::ForEachInSubtree(const std::function<void(TreeItem*)>& visit) {
    FindInSubtree([&visit](TreeItem* item) {
        visit(item);
        return false;
    });
}
