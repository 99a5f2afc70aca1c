#include "tree/TextBlocks.h"

#include <algorithm>
#include <cstring>

std::string_view TextBlocks::Store(std::string_view text) {
    if (text.empty())
        return {};
    while (m_block < m_blocks.size() && m_blockUsed + text.size() > m_blocks[m_block].size()) {
        ++m_block;
        m_blockUsed = 0;
    }
    if (m_block == m_blocks.size()) {
        // Texts that have filled a block are likely to fill the next one as well.
        m_blocks.emplace_back(std::max(m_blockSize, text.size()),
                              m_blocks.empty() ? PageBlock::OnFirstUse : PageBlock::AtOnce);
    }
    char* at = reinterpret_cast<char*>(m_blocks[m_block].data()) + m_blockUsed;
    std::memcpy(at, text.data(), text.size());
    m_blockUsed += text.size();
    return {at, text.size()};
}

void TextBlocks::Clear() {
    std::size_t kept = 0;
    std::size_t keptBytes = 0;
    while (kept < m_blocks.size() && keptBytes + m_blocks[kept].size() <= m_reserve)
        keptBytes += m_blocks[kept++].size();
    m_blocks.resize(kept);
    m_blocks.shrink_to_fit();
    m_block = 0;
    m_blockUsed = 0;
}
