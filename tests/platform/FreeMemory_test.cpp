#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/FreeMemory.h"

namespace {

// The resident memory of this process in KiB, as /proc counts it.
long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// Memory freed between blocks still in use stays with the program until it is given back.
TEST(FreeMemoryTest, FreedBlocksBetweenOnesInUseGoBackToTheSystem) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "only the GNU C library keeps what was freed this way";
#endif
    constexpr size_t kBlocks = 64 * 1024;  // 64 MiB in blocks the heap keeps itself
    std::vector<std::unique_ptr<char[]>> blocks(kBlocks);
    for (auto& block : blocks) {
        block.reset(new char[1000]);
        std::fill_n(block.get(), 1000, 'x');
    }
    const long filled = ResidentKiB();
    for (size_t i = 0; i < kBlocks; ++i)
        if (i % 64 != 63)
            blocks[i].reset();
    GiveFreeMemoryBack();
    EXPECT_LT(ResidentKiB(), filled - 32 * 1024);
}

}  // namespace
