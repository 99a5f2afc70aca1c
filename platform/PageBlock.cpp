/*
 * Owns anonymous, private, read-write memory mapped straight from the system, sized up to whole
 * pages and unmapped when destroyed. Moves hand the mapping over and leave the source empty.
 */
#include "platform/PageBlock.h"

#include <sys/mman.h>
#include <unistd.h>

#include <new>
#include <utility>

std::size_t PageBlock::Rounded(std::size_t size) {
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // With 4096-byte pages, 5000 becomes 8192, and 0 stays 0.
    return (size + page - 1) / page * page;
}

PageBlock::PageBlock(std::size_t size, Mapping mapping) : m_size(Rounded(size)) {
    if (m_size == 0)
        return;
    // MAP_POPULATE has the pages faulted in while mapping rather than on first touch.
    const int populate = mapping == AtOnce ? MAP_POPULATE : 0;
    m_data = mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | populate,
                  -1, 0);
    if (m_data == MAP_FAILED) {
        m_data = nullptr;
        m_size = 0;
        // A failed mapping is reported as std::bad_alloc, as a failed new would be.
        throw std::bad_alloc();
    }
}

PageBlock::~PageBlock() {
    if (m_data)
        munmap(m_data, m_size);
}

PageBlock::PageBlock(PageBlock&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)) {}

PageBlock& PageBlock::operator=(PageBlock&& other) noexcept {
    if (this != &other) {
        // The old mapping moves into a temporary that unmaps it when this block ends.
        PageBlock gone(std::move(*this));
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}
