/*
 * Checks that NodeStorage hands out aligned, non-overlapping blocks of any size, including one far
 * larger than the others. After Rewind it starts again from its first block, and it serves as the
 * memory resource of a std::pmr container.
 */
#include "content/NodeStorage.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

namespace {

bool Aligned(const void* p, size_t alignment) {
    return reinterpret_cast<std::uintptr_t>(p) % alignment == 0;
}

TEST(NodeStorageTest, HandsOutAlignedDisjointMemoryAndReusesItAfterRewind) {
    NodeStorage storage;
    std::vector<char*> first;
    // Odd sizes, an over-aligned request and one larger than any regular block.
    const size_t sizes[] = {1, 3, 136, 24, 5u << 20, 8, 77};
    const size_t alignments[] = {1, 8, 8, 64, 16, 8, 4};
    for (size_t i = 0; i < std::size(sizes); ++i) {
        char* p = static_cast<char*>(storage.Allocate(sizes[i], alignments[i]));
        ASSERT_TRUE(Aligned(p, alignments[i])) << i;
        // Filling each block with its own index lets the loop below spot any block that a later
        // allocation overlapped.
        std::memset(p, static_cast<int>(i), sizes[i]);
        first.push_back(p);
    }
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i][0], static_cast<char>(i)) << "overwritten by a later allocation";
        EXPECT_EQ(first[i][sizes[i] - 1], static_cast<char>(i));
    }
    storage.Rewind();
    // After Rewind the first request of the same size and alignment gets back the very first
    // address.
    EXPECT_EQ(storage.Allocate(sizes[0], alignments[0]), first[0]);
}

TEST(NodeStorageTest, BacksStandardContainers) {
    NodeStorage storage;
    // A hundred thousand push_backs make the vector grow and reallocate many times out of the
    // storage.
    std::pmr::vector<int> numbers(&storage);
    for (int i = 0; i < 100000; ++i)
        numbers.push_back(i);
    EXPECT_EQ(numbers[99999], 99999);
}

}  // namespace
