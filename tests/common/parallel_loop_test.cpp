#include "parallel_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

TEST(ParallelLoop, ThreadCountsFromTheRequestAndTheItems) {
    EXPECT_EQ(resolveThreadCount(3), 3);
    const unsigned cores = std::thread::hardware_concurrency();
    EXPECT_EQ(resolveThreadCount(0), cores > 0 ? static_cast<int>(cores) : 1);

    const struct {
        int count, threads, workers;
    } cases[] = {{10, 1, 1}, {10, 0, 1}, {10, -2, 1}, {10, 4, 4}, {3, 8, 3}, {0, 4, 1}};
    for (const auto& c : cases) EXPECT_EQ(loopWorkers(c.count, c.threads), c.workers) << c.count << " " << c.threads;
}

TEST(ParallelLoop, EveryIndexOnceWithItsWorkersOwnScratch) {
    for (int threads : {1, 3}) {
        const int workers = loopWorkers(200, threads);
        std::vector<std::atomic<int>> calls(200);
        std::vector<long long> sumPerWorker(static_cast<std::size_t>(workers), 0);
        std::atomic<bool> workerInRange{true};
        runParallelLoop(200, threads, [&](int i, int worker) {
            if (worker < 0 || worker >= workers) {
                workerInRange = false;
                return;
            }
            ++calls[static_cast<std::size_t>(i)];
            sumPerWorker[static_cast<std::size_t>(worker)] += i;
        });
        EXPECT_TRUE(workerInRange) << threads << " threads";
        for (const auto& c : calls) EXPECT_EQ(c.load(), 1) << threads << " threads";
        long long total = 0;
        for (long long s : sumPerWorker) total += s;
        EXPECT_EQ(total, 199LL * 200 / 2);
    }
}

TEST(ParallelLoop, TheLowestFailureIsRethrownAfterEveryIndexBelowIt) {
    for (int threads : {1, 3}) {
        std::vector<std::atomic<int>> done(50);
        try {
            runParallelLoop(50, threads, [&](int i, int) {
                if (i == 17 || i == 23) throw std::runtime_error("item " + std::to_string(i));
                ++done[static_cast<std::size_t>(i)];
            });
            FAIL() << "no failure came back";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "item 17");
        }
        for (int i = 0; i < 17; ++i) EXPECT_EQ(done[static_cast<std::size_t>(i)].load(), 1) << i;
    }
}
