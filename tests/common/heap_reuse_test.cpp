#include "heap_reuse.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <malloc.h>

using namespace seedtools;

// A block of some megabytes comes from the heap and stays there after free:
// by default it would be a mapping of its own, gone at free.
TEST(HeapReuse, LargeBlocksComeFromAndStayInTheHeap) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator takes the place of the C library's";
#endif
    keepFreedHeapForReuse();
    const struct mallinfo2 before = mallinfo2();
    void* block = std::malloc(std::size_t{24} << 20);
    ASSERT_NE(block, nullptr);
    const struct mallinfo2 held = mallinfo2();
    EXPECT_EQ(held.hblks, before.hblks) << "the block got a mapping of its own";
    EXPECT_GE(held.arena, before.arena + (std::size_t{24} << 20));
    std::free(block);
    const struct mallinfo2 after = mallinfo2();
    EXPECT_EQ(after.arena, held.arena) << "the heap was trimmed";
}
