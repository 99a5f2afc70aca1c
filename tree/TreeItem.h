#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tree/TreeItemData.h"

// The node behind an item handle; only CItemTree uses it.

// How many direct children carry each status, so that a folder's largest child status is
// known without a walk over a folder of thousands of items. Values outside 0..3 are only
// counted; a folder with any of them falls back to the walk.
struct StatusCounts {
    int count[4] = {};
    int other = 0;

    void Add(int value, int delta);
    // The largest counted value; `none` when nothing is counted.
    int Max(int none) const;
};

class TreeItem {
public:
    TreeItem() = default;
    // Frees the subtree level by level: the default would recurse once per level.
    ~TreeItem();
    TreeItem(const TreeItem&) = delete;
    TreeItem& operator=(const TreeItem&) = delete;

    // The largest image (or selected image) among the direct children; `none` without any.
    int LargestChildImage(int none, bool selected) const;
    // The item's position among its parent's children. Deleting a child only notes where the
    // positions after it went stale; they are counted again when one of them is asked for, so
    // that deleting many items from a folder of thousands stays linear.
    int Row();
    // Visits this item and every item below it in pre-order, without recursion.
    void ForEachInSubtree(const std::function<void(TreeItem*)>& visit);

    // What the walks over a folder read of every item comes first, so that it shares a cache
    // line or two.
    std::string name;
    int image = 0;
    int selectedImage = 0;
    std::vector<std::unique_ptr<TreeItem>> children;
    TreeItem* parent = nullptr;
    int row = 0;  // position in parent->children; stale from parent->firstStaleRow on
    bool expanded = false;
    std::optional<TreeItemData> data;  // inline: one allocation fewer per item
    size_t firstStaleRow = SIZE_MAX;   // children from here on may carry an old row
    StatusCounts childImages;
    StatusCounts childSelectedImages;
};
