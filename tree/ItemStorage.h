#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/PageBlock.h"
#include "tree/TextBlocks.h"

class TreeItem;

// The memory of one tree's items: the items themselves in blocks, side by side in the order
// they are made, their names packed into blocks of characters and their data into blocks of
// their own. A walk over a folder of thousands of items then reads neighbouring memory
// instead of scattered heap blocks, the names of many items share a few cache lines, and
// neither making nor deleting an item costs a heap allocation.
//
// The place of a deleted item goes to the next item made; the characters of its name and data
// stay until Clear, which the tree calls when it is emptied as a whole (every rebuild), so
// that a text never moves while its item lives. Clear keeps a reserve of blocks (about 2 MiB)
// for the items to come and gives the rest back, so that a tree emptied after a rebuild does
// not hold the memory of the largest tree the program ever had.
class ItemStorage {
public:
    ItemStorage() = default;
    ~ItemStorage();
    ItemStorage(const ItemStorage&) = delete;
    ItemStorage& operator=(const ItemStorage&) = delete;
    // Items and texts stay where they are: a moved storage takes its blocks along.
    ItemStorage(ItemStorage&&) = default;
    ItemStorage& operator=(ItemStorage&&) = default;

    TreeItem* NewItem();
    // Destroys an item made by NewItem and keeps its place for the next one.
    void DeleteItem(TreeItem* item);
    // Copies that live as long as the storage is not cleared. A text that lies in a block the
    // storage has taken over is that copy already.
    std::string_view StoreName(std::string_view name) {
        return Holds(name) ? name : m_names.Store(name);
    }
    std::string_view StoreData(std::string_view data) {
        return Holds(data) ? data : m_data.Store(data);
    }
    // Takes over a block of texts (a tree file read whole) until Clear: the names and data that
    // lie in it are then stored where they are, without a copy of their own.
    void Adopt(PageBlock block) { m_adopted.push_back(std::move(block)); }
    // Forgets every item, name and data; the items must have been deleted.
    void Clear();

private:
    bool Holds(std::string_view text) const;

    static constexpr std::size_t kItemsPerBlock = 1024;
    static constexpr std::size_t kKeptItemBlocks = 2;

    std::vector<PageBlock> m_itemBlocks;
    std::size_t m_itemsUsed = 0;     // places handed out, counted through the blocks
    std::vector<void*> m_freeItems;  // places of deleted items
    TextBlocks m_names{64 * 1024, 256 * 1024};
    TextBlocks m_data{1024 * 1024, 1024 * 1024};
    std::vector<PageBlock> m_adopted;
};
