#pragma once

#include <cstddef>

// A block of memory taken from the system in whole pages and given back to it when the block
// is destroyed. The storages of trees and parsed documents hold their items and texts in such
// blocks: megabytes of them come and go with every refresh, and from the heap they would stay
// with the program, scattered among small long-lived allocations, after their contents are
// gone. Untouched pages of a block cost no memory.
class PageBlock {
public:
    // When the pages are mapped: as they are first touched, or all at once for a block about
    // to be filled, which then costs one call instead of a page fault per page.
    enum Mapping { OnFirstUse, AtOnce };

    PageBlock() = default;
    // At least `size` bytes; throws std::bad_alloc when the system has none.
    explicit PageBlock(std::size_t size, Mapping mapping = OnFirstUse);
    ~PageBlock();
    PageBlock(PageBlock&& other) noexcept;
    PageBlock& operator=(PageBlock&& other) noexcept;
    PageBlock(const PageBlock&) = delete;
    PageBlock& operator=(const PageBlock&) = delete;

    // The usable size of a block asked for with `size` bytes: whole pages.
    static std::size_t Rounded(std::size_t size);

    std::byte* data() const { return static_cast<std::byte*>(m_data); }
    // The usable size: the size asked for, rounded up to whole pages.
    std::size_t size() const { return m_size; }

private:
    void* m_data = nullptr;
    std::size_t m_size = 0;
};
