#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "tree/TreeItemData.h"

// The node behind an item handle; only CItemTree and its ItemStorage use it.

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

// Items live in the tree's ItemStorage, which also holds their names; the tree deletes them.
class TreeItem {
public:
    TreeItem() = default;
    TreeItem(const TreeItem&) = delete;
    TreeItem& operator=(const TreeItem&) = delete;

    // The largest image (or selected image) among the direct children; `none` without any.
    int LargestChildImage(int none, bool selected) const;
    // The item's position among its parent's children. Deleting a child only notes where the
    // positions after it went stale; they are counted again when one of them is asked for, so
    // that deleting many items from a folder of thousands stays linear.
    int Row();
    // Visits this item and every item below it in pre-order, without recursion, until a visit
    // returns true; returns the item of that visit, or null. An item's children are listed
    // before it is visited, so the visit may destroy it.
    TreeItem* FindInSubtree(const std::function<bool(TreeItem*)>& visit);
    // The same, visiting every item.
    void ForEachInSubtree(const std::function<void(TreeItem*)>& visit);

    // What the walks over a folder read of every item comes first, within its first 64 bytes.
    std::string_view name;  // in the tree's ItemStorage, as is the data
    int image = 0;
    int selectedImage = 0;
    TreeItem* parent = nullptr;
    std::vector<TreeItem*> children;
    int row = 0;  // position in parent->children; stale from parent->firstStaleRow on
    bool expanded = false;
    bool hasData = false;
    TreeItemData data;                // empty unless hasData
    size_t firstStaleRow = SIZE_MAX;  // children from here on may carry an old row
    StatusCounts childImages;
    StatusCounts childSelectedImages;
};
