#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <vector>

#include "platform/PageBlock.h"

// Memory for the nodes of one parsed document: allocation moves a pointer through large
// blocks, deallocation does nothing, and Rewind makes all blocks free for the next parse while
// keeping them, so parsing a document again touches no fresh pages. Everything allocated here
// must be destroyed before Rewind or the storage's own end.
class NodeStorage : public std::pmr::memory_resource {
public:
    NodeStorage() = default;
    // Hands the blocks on to the next storage (see NodeStorage.cpp).
    ~NodeStorage() override;
    NodeStorage(const NodeStorage&) = delete;
    NodeStorage& operator=(const NodeStorage&) = delete;

    // The same as allocate, without the virtual call; alignment must be a power of two.
    void* Allocate(std::size_t bytes, std::size_t alignment) {
        const std::uintptr_t start = (m_next + alignment - 1) & ~(alignment - 1);
        if (start + bytes > m_end)
            return AllocateInNextBlock(bytes, alignment);
        m_next = start + bytes;
        return reinterpret_cast<void*>(start);
    }

    // Forgets everything allocated, and the note below.
    void Rewind();

    // A point in the storage: RewindTo forgets everything allocated after it, so that a parser
    // can use the same memory over and over for parts of a document it is done with.
    struct Mark {
        std::size_t block;
        std::uintptr_t next;
        std::uintptr_t end;
    };
    Mark GetMark() const { return {m_block, m_next, m_end}; }
    void RewindTo(const Mark& mark) {
        m_block = mark.block;
        m_next = mark.next;
        m_end = mark.end;
    }

    // Notes that a node from elsewhere hangs below a node placed here: the tree can then no
    // longer be released by rewinding alone.
    void NoteForeignNode() { m_bForeignNodes = true; }
    bool HasForeignNodes() const { return m_bForeignNodes; }

private:
    void* AllocateInNextBlock(std::size_t bytes, std::size_t alignment);

    void* do_allocate(std::size_t bytes, std::size_t alignment) override {
        return Allocate(bytes, alignment);
    }
    void do_deallocate(void*, std::size_t, std::size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
        return this == &other;
    }

    std::vector<PageBlock> m_blocks;
    std::size_t m_block = 0;    // index of the block being filled, if any
    std::uintptr_t m_next = 0;  // its first free byte
    std::uintptr_t m_end = 0;   // its end
    bool m_bForeignNodes = false;
};
