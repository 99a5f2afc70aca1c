/*
 * Hands out places for tree items from page blocks in the order they are asked for, reusing
 * deleted items' places first, and tells whether a text already lies in an adopted block.
 */
#include "tree/ItemStorage.h"

#include <new>

#include "tree/TreeItem.h"

ItemStorage::~ItemStorage() = default;

TreeItem* ItemStorage::NewItem() {
    void* place;
    // The most recently freed place is reused first.
    if (!m_freeItems.empty()) {
        place = m_freeItems.back();
        m_freeItems.pop_back();
    } else {
        // Places are numbered through the blocks: with 1500 used, the next lies in block 1, slot
        // 476.
        const std::size_t block = m_itemsUsed / kItemsPerBlock;
        // Items that have filled a block are likely to fill the next one as well.
        if (block == m_itemBlocks.size())
            m_itemBlocks.emplace_back(kItemsPerBlock * sizeof(TreeItem),
                                      block == 0 ? PageBlock::OnFirstUse : PageBlock::AtOnce);
        place = m_itemBlocks[block].data() + (m_itemsUsed % kItemsPerBlock) * sizeof(TreeItem);
        ++m_itemsUsed;
    }
    return new (place) TreeItem();
}

void ItemStorage::DeleteItem(TreeItem* item) {
    item->~TreeItem();
    m_freeItems.push_back(item);
}

bool ItemStorage::Holds(std::string_view text) const {
    for (const PageBlock& block : m_adopted) {
        const char* const begin = reinterpret_cast<const char*>(block.data());
        // The whole text must lie inside the block, not just its start.
        if (text.data() >= begin && text.data() + text.size() <= begin + block.size())
            return true;
    }
    return false;
}

void ItemStorage::Clear() {
    if (m_itemBlocks.size() > kKeptItemBlocks)
        m_itemBlocks.erase(m_itemBlocks.begin() + kKeptItemBlocks, m_itemBlocks.end());
    m_itemBlocks.shrink_to_fit();
    // Reset after trimming so the kept blocks are filled again from their first place; freed
    // places go too, as they may lie in blocks just given back.
    m_itemsUsed = 0;
    m_freeItems.clear();
    m_freeItems.shrink_to_fit();
    m_names.Clear();
    m_data.Clear();
    m_adopted.clear();
    m_adopted.shrink_to_fit();
}
