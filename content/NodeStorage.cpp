#include "content/NodeStorage.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace {

constexpr std::size_t kFirstBlockSize = 16 * 1024;
constexpr std::size_t kLargestBlockSize = 4 * 1024 * 1024;
constexpr std::size_t kKeptBytes = 4 * 1024 * 1024;

// Blocks of storages that have ended, kept (up to kKeptBytes) for the next storage: the item
// list of every refresh is parsed by a new document, which then starts in memory that is
// already mapped. The reserve stays small, so that a large list's nodes are given back once it
// is done with instead of staying with the process until it ends.
class KeptBlocks {
public:
    // A kept block of `size` bytes, or an empty one.
    PageBlock Take(std::size_t size) {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it) {
            if (it->size() == size) {
                PageBlock block = std::move(*it);
                m_blocks.erase(it);
                m_bytes -= block.size();
                return block;
            }
        }
        return {};
    }

    void Keep(PageBlock block) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bytes + block.size() > kKeptBytes)
            return;
        m_bytes += block.size();
        m_blocks.push_back(std::move(block));
    }

private:
    std::mutex m_mutex;
    std::vector<PageBlock> m_blocks;
    std::size_t m_bytes = 0;
};

KeptBlocks& Kept() {
    // Never destroyed: a storage of a static object may end after it would have.
    static KeptBlocks* const kept = new KeptBlocks;
    return *kept;
}

}  // namespace

NodeStorage::~NodeStorage() {
    for (PageBlock& block : m_blocks)
        Kept().Keep(std::move(block));
}

void NodeStorage::Rewind() {
    m_block = 0;
    m_next = m_end = 0;
    m_bForeignNodes = false;
}

void* NodeStorage::AllocateInNextBlock(std::size_t bytes, std::size_t alignment) {
    const std::size_t needed = bytes + alignment;  // enough whatever the block's alignment
    std::size_t next = m_end != 0 ? m_block + 1 : 0;
    while (next < m_blocks.size() && m_blocks[next].size() < needed)
        ++next;
    if (next == m_blocks.size()) {
        // Blocks double up to a limit, so small documents stay small and large ones need few.
        const std::size_t previous =
            m_blocks.empty() ? kFirstBlockSize / 2 : m_blocks.back().size();
        // In whole pages, as a kept block of the same request has them.
        const std::size_t size =
            PageBlock::Rounded(std::max(std::min(previous * 2, kLargestBlockSize), needed));
        PageBlock block = Kept().Take(size);
        m_blocks.push_back(block.size() != 0 ? std::move(block) : PageBlock(size));
    }
    m_block = next;
    m_next = reinterpret_cast<std::uintptr_t>(m_blocks[next].data());
    m_end = m_next + m_blocks[next].size();
    return Allocate(bytes, alignment);
}
