#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace seedtools {

// Memory for arrays the size of a whole map (millions of points). Such an
// array is touched page by page right after it is made, and on a virtual
// machine each 4 KiB page fault costs microseconds: the faults of a few
// grids outweighed parsing both maps. Blocks from here ask the kernel for
// huge pages where it offers them, and come zeroed from it.
//
// Blocks below 256 KiB come from operator new as usual.
void* allocateLargeBlock(std::size_t bytes);
void releaseLargeBlock(void* block, std::size_t bytes) noexcept;

// `n` zero-initialised values of an arithmetic type, released with the last
// owner.
template <class T>
std::shared_ptr<T[]> makeLargeArray(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    T* values = static_cast<T*>(allocateLargeBlock(bytes));
    return std::shared_ptr<T[]>(values, [bytes](T* block) { releaseLargeBlock(block, bytes); });
}

// For std::vector: a vector sized once to the grid gets its storage here.
template <class T>
struct LargeBlockAllocator {
    using value_type = T;
    LargeBlockAllocator() = default;
    template <class U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(allocateLargeBlock(n * sizeof(T))); }
    void deallocate(T* block, std::size_t n) noexcept { releaseLargeBlock(block, n * sizeof(T)); }
};

template <class T, class U>
bool operator==(const LargeBlockAllocator<T>&, const LargeBlockAllocator<U>&) noexcept {
    return true;
}
template <class T, class U>
bool operator!=(const LargeBlockAllocator<T>&, const LargeBlockAllocator<U>&) noexcept {
    return false;
}

template <class T>
using LargeVector = std::vector<T, LargeBlockAllocator<T>>;

}  // namespace seedtools
