/*
 * Checks that per-worker scratch objects start on separate cache lines and that a parallel loop
 * can fill them without locks.
 */
#include "parallel_loop.h"
#include "per_worker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace seedtools;

TEST(PerWorker, EachWorkersScratchStartsOnALineOfItsOwn) {
    PerWorker<std::vector<int>> scratch(3);
    ASSERT_EQ(scratch.size(), 3u);
    for (int worker = 0; worker < 3; ++worker) {
        EXPECT_TRUE(scratch[worker].empty());
        const auto at = reinterpret_cast<std::uintptr_t>(&scratch[worker]);
        EXPECT_EQ(at % PerWorker<int>::kLineBytes, 0u) << "worker " << worker;
    }
    // A vector's header (three pointers) fits a line: neighbours cannot share one.
    EXPECT_GE(reinterpret_cast<std::uintptr_t>(&scratch[1]) - reinterpret_cast<std::uintptr_t>(&scratch[0]),
              PerWorker<int>::kLineBytes);
}

TEST(PerWorker, HoldsWhatEachWorkerOfALoopKeeps) {
    const int count = 1000;
    const int threads = 4;
    // Sized with the same count and threads as the loop below, so each worker number it passes has
    // a slot.
    PerWorker<std::vector<int>> taken(loopWorkers(count, threads));
    runParallelLoop(count, threads, [&](int i, int worker) { taken[worker].push_back(i); });
    std::vector<int> seen(count, 0);
    for (int worker = 0; worker < static_cast<int>(taken.size()); ++worker) {
        for (int i : taken[worker]) ++seen[static_cast<std::size_t>(i)];
    }
    // An index that was lost would show as 0, one taken twice as 2.
    EXPECT_EQ(seen, std::vector<int>(count, 1));
}
