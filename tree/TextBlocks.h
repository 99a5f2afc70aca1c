#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/PageBlock.h"

// Texts kept side by side in large blocks of characters: a stored text is copied behind the
// ones stored before it and stays in place until Clear, which forgets every text, keeps the
// first blocks up to a reserve for the texts to come and gives the others back. Storing
// thousands of texts then costs no allocation of its own, texts stored one after another are
// read back as neighbouring memory, and a large tree's texts do not stay in memory after it.
class TextBlocks {
public:
    TextBlocks(std::size_t blockSize, std::size_t reserve)
        : m_blockSize(blockSize), m_reserve(reserve) {}

    // A copy of the text that lives as long as the blocks are not cleared.
    std::string_view Store(std::string_view text);
    void Clear();

private:
    std::size_t m_blockSize;  // of every block but those made for a larger text
    std::size_t m_reserve;    // bytes of blocks that Clear keeps at most
    std::vector<PageBlock> m_blocks;
    std::size_t m_block = 0;      // the block texts go to
    std::size_t m_blockUsed = 0;  // characters used in it
};
