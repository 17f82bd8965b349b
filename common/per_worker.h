#pragma once

#include <cstddef>
#include <vector>

namespace seedtools {

// Scratch storage of each worker of a parallel loop, a cache line apart. Held
// side by side, two workers' scratch (a vector's end pointer, moved on every
// element it takes) would share a line that the cores then trade back and
// forth on every write, which made each of two walks at once take twice as
// long as one alone.
template <typename T>
class PerWorker {
public:
    static constexpr std::size_t kLineBytes = 64;

    explicit PerWorker(int workers) : slots_(workers > 0 ? static_cast<std::size_t>(workers) : 0) {}

    T& operator[](int worker) { return slots_[static_cast<std::size_t>(worker)].value; }
    std::size_t size() const { return slots_.size(); }

private:
    struct alignas(kLineBytes) Slot {
        T value{};
    };
    std::vector<Slot> slots_;
};

}  // namespace seedtools
