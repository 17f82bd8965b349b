#include "large_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <vector>

using namespace seedtools;

namespace {

// Sizes on both sides of the point where blocks come from the kernel, and
// around whole huge pages, where rounding mistakes would show.
const std::size_t kByteCounts[] = {0, 1, (256u << 10) - 8, 256u << 10, (2u << 20) - 8, (2u << 20) + 8, 7301384};

TEST(LargeBlock, EveryBlockComesZeroedAndCanBeWrittenToItsLastByte) {
    for (std::size_t bytes : kByteCounts) {
        for (int round = 0; round < 2; ++round) {
            auto block = static_cast<unsigned char*>(allocateLargeBlock(bytes));
            ASSERT_NE(block, nullptr) << bytes;
            std::size_t nonZero = 0;
            for (std::size_t i = 0; i < bytes; ++i) nonZero += block[i] != 0 ? 1 : 0;
            EXPECT_EQ(nonZero, 0u) << bytes << " bytes, round " << round;
            // Dirty it, so that a block handed out again without clearing shows.
            for (std::size_t i = 0; i < bytes; ++i) block[i] = 0xAB;
            if (bytes >= (2u << 20)) {
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % (2u << 20), 0u) << bytes;
            }
            releaseLargeBlock(block, bytes);
        }
    }
}

TEST(LargeBlock, ASizeNoMappingCanHoldIsRefused) {
    for (std::size_t bytes : {SIZE_MAX, SIZE_MAX / 2 + 1, SIZE_MAX - (std::size_t{1} << 20)}) {
        EXPECT_THROW(allocateLargeBlock(bytes), std::bad_alloc) << bytes;
    }
}

TEST(LargeBlock, ArraysAndVectorsHoldWhatIsStored) {
    const std::size_t n = 3000000;
    auto values = makeLargeArray<double>(n);
    values[0] = 1.5;
    values[n - 1] = -2.5;
    EXPECT_EQ(values[n / 2], 0.0);
    EXPECT_EQ(values[0] + values[n - 1], -1.0);

    std::vector<int, LargeBlockAllocator<int>> table(n, -1);
    table.push_back(7);  // grows: the old block is copied and given back
    EXPECT_EQ(table.size(), n + 1);
    EXPECT_EQ(table[n - 1], -1);
    EXPECT_EQ(table[n], 7);
}

}  // namespace
