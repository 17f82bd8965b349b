#include "large_block.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>

namespace seedtools {

namespace {

constexpr std::size_t kLargeBytes = std::size_t{256} << 10;
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t roundUp(std::size_t bytes, std::size_t unit) { return (bytes + unit - 1) / unit * unit; }

}  // namespace

void* allocateLargeBlock(std::size_t bytes) {
    if (bytes < kLargeBytes) {
        void* block = ::operator new(bytes == 0 ? 1 : bytes);
        std::memset(block, 0, bytes);
        return block;
    }
    // The kernel backs only whole aligned huge pages with huge pages: map one
    // huge page more than needed and give back what lies outside the aligned
    // part.
    if (bytes > SIZE_MAX / 2) throw std::bad_alloc();
    const std::size_t length = roundUp(bytes, kHugePage);
    const std::size_t mapped = length + kHugePage;
    void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = roundUp(start, kHugePage);
    if (aligned > start) munmap(raw, aligned - start);
    const std::size_t tail = start + mapped - (aligned + length);
    if (tail > 0) munmap(reinterpret_cast<void*>(aligned + length), tail);
    void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    // Only advice: where huge pages are off, the block still works.
    madvise(block, length, MADV_HUGEPAGE);
#endif
    return block;
}

void releaseLargeBlock(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    if (bytes < kLargeBytes) {
        ::operator delete(block);
        return;
    }
    munmap(block, roundUp(bytes, kHugePage));
}

}  // namespace seedtools
