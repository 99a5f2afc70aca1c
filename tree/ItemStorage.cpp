#include "tree/ItemStorage.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "tree/TreeItem.h"

ItemStorage::~ItemStorage() = default;

TreeItem* ItemStorage::NewItem() {
    void* place;
    if (!m_freeItems.empty()) {
        place = m_freeItems.back();
        m_freeItems.pop_back();
    } else {
        const std::size_t block = m_itemsUsed / kItemsPerBlock;
        if (block == m_itemBlocks.size())
            m_itemBlocks.emplace_back(new std::byte[kItemsPerBlock * sizeof(TreeItem)]);
        place = m_itemBlocks[block].get() + (m_itemsUsed % kItemsPerBlock) * sizeof(TreeItem);
        ++m_itemsUsed;
    }
    return new (place) TreeItem();
}

void ItemStorage::DeleteItem(TreeItem* item) {
    item->~TreeItem();
    m_freeItems.push_back(item);
}

std::string_view ItemStorage::StoreName(std::string_view name) {
    if (name.empty())
        return {};
    while (m_nameBlock < m_nameBlocks.size() &&
           m_nameBlockUsed + name.size() > m_nameBlocks[m_nameBlock].size) {
        ++m_nameBlock;
        m_nameBlockUsed = 0;
    }
    if (m_nameBlock == m_nameBlocks.size()) {
        const std::size_t size = std::max(kNameBlockSize, name.size());
        m_nameBlocks.push_back({std::unique_ptr<char[]>(new char[size]), size});
    }
    char* at = m_nameBlocks[m_nameBlock].chars.get() + m_nameBlockUsed;
    std::memcpy(at, name.data(), name.size());
    m_nameBlockUsed += name.size();
    return {at, name.size()};
}

void ItemStorage::Clear() {
    m_itemsUsed = 0;
    m_freeItems.clear();
    m_nameBlock = 0;
    m_nameBlockUsed = 0;
}
