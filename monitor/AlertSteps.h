#pragma once

#include <string_view>
#include <vector>

#include "monitor/ReadItemIndex.h"
#include "tree/ItemTree.h"

// The alert steps on any tree: a rebuild runs them on the tree it builds apart, the settings
// dialog on the tree shown (AlertMatching.cpp).
namespace alertsteps {

// The first top-level item named `name`, ignoring case. The alert folder is one of the
// server's: the tree's drop folder, the user's own, never is, whatever it is called.
HTREEITEM FindAlertFolder(const CItemTree& tree, std::string_view name);

// The keyword steps below `folder` (null: nothing happens): the items named with an exclusion
// keyword go, and unread items named with an alert keyword become alerts, their unread
// children with them. Keywords are lower-cased; either list may be empty.
void ApplyKeywords(CItemTree& tree, HTREEITEM folder, const std::vector<std::string>& exclude,
                   const std::vector<std::string>& alert);

// The read items of a tree with their paths and data, then the read marks still pending: what
// a rebuild needs to know of the old tree to keep the read marks. The index refers to the
// tree's data and to the pending marks.
ReadItemIndex FindReadItems(const CItemTree& oldTree, const std::vector<ItemKey>& pendingMarks);

// Marks read the items of the tree that were read before: for each key (path and data,
// ignoring case), as many items in pre-order as old read items had it.
void RestoreReadState(CItemTree& tree, ReadItemIndex& oldRead);

}  // namespace alertsteps
