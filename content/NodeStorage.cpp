#include "content/NodeStorage.h"

#include <algorithm>

namespace {

constexpr std::size_t kFirstBlockSize = 16 * 1024;
constexpr std::size_t kLargestBlockSize = 4 * 1024 * 1024;

}  // namespace

void NodeStorage::Rewind() {
    m_block = 0;
    m_next = m_end = 0;
    m_bForeignNodes = false;
}

void* NodeStorage::AllocateInNextBlock(std::size_t bytes, std::size_t alignment) {
    const std::size_t needed = bytes + alignment;  // enough whatever the block's alignment
    std::size_t next = m_end != 0 ? m_block + 1 : 0;
    while (next < m_blocks.size() && m_blocks[next].size < needed)
        ++next;
    if (next == m_blocks.size()) {
        // Blocks double up to a limit, so small documents stay small and large ones need few.
        const std::size_t previous = m_blocks.empty() ? kFirstBlockSize / 2 : m_blocks.back().size;
        const std::size_t size = std::max(std::min(previous * 2, kLargestBlockSize), needed);
        m_blocks.push_back({std::unique_ptr<std::byte[]>(new std::byte[size]), size});
    }
    m_block = next;
    m_next = reinterpret_cast<std::uintptr_t>(m_blocks[next].data.get());
    m_end = m_next + m_blocks[next].size;
    return Allocate(bytes, alignment);
}
