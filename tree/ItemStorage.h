#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

class TreeItem;

// The memory of one tree's items: the items themselves in blocks, side by side in the order
// they are made, and their names packed into blocks of characters. A walk over a folder of
// thousands of items then reads a few megabytes of neighbouring memory instead of scattered
// heap blocks, while the large and rarely read data of the items stays on the heap.
//
// The place of a deleted item goes to the next item made; the characters of its name stay
// until Clear, which the tree calls when it is emptied as a whole (every rebuild), so that a
// name never moves while its item lives. Clear keeps the blocks for the items to come.
class ItemStorage {
public:
    ItemStorage() = default;
    ~ItemStorage();
    ItemStorage(const ItemStorage&) = delete;
    ItemStorage& operator=(const ItemStorage&) = delete;

    TreeItem* NewItem();
    // Destroys an item made by NewItem and keeps its place for the next one.
    void DeleteItem(TreeItem* item);
    // A copy of the name that lives as long as the storage is not cleared.
    std::string_view StoreName(std::string_view name);
    // Forgets every item and name; the items must have been deleted.
    void Clear();

private:
    struct NameBlock {
        std::unique_ptr<char[]> chars;
        std::size_t size;
    };
    static constexpr std::size_t kItemsPerBlock = 1024;
    static constexpr std::size_t kNameBlockSize = 64 * 1024;

    std::vector<std::unique_ptr<std::byte[]>> m_itemBlocks;
    std::size_t m_itemsUsed = 0;     // places handed out, counted through the blocks
    std::vector<void*> m_freeItems;  // places of deleted items
    std::vector<NameBlock> m_nameBlocks;
    std::size_t m_nameBlock = 0;      // the block names go to
    std::size_t m_nameBlockUsed = 0;  // characters used in it
};
