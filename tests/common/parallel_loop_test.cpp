/*
 * Checks the loop that spreads indices over worker threads: how many workers a request gives, that
 * each index runs once under a valid worker number, and which failure comes back when several
 * items throw. The bodies record their calls in atomics or in slots of their own worker, and the
 * checks read them after the loop has returned.
 */
#include "parallel_loop.h"

#include "task_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <thread>
#include <vector>

using namespace seedtools;

TEST(ParallelLoop, ThreadCountsFromTheRequestAndTheItems) {
    EXPECT_EQ(resolveThreadCount(3), 3);
    const unsigned cores = std::thread::hardware_concurrency();
    // The standard lets hardware_concurrency return 0 when the count is unknown; a request of 0
    // must still give one thread then.
    EXPECT_EQ(resolveThreadCount(0), cores > 0 ? static_cast<int>(cores) : 1);

    const struct {
        int count, threads, workers;
    } cases[] = {{10, 1, 1}, {10, 0, 1}, {10, -2, 1}, {10, 4, 4}, {3, 8, 3}, {0, 4, 1}};
    // The workers are the smaller of count and threads, but at least 1: 3 items on 8 threads give
    // 3, and 0 items on 4 threads still give 1.
    for (const auto& c : cases) EXPECT_EQ(loopWorkers(c.count, c.threads), c.workers) << c.count << " " << c.threads;
}

TEST(ParallelLoop, EveryIndexOnceWithItsWorkersOwnScratch) {
    for (int threads : {1, 3}) {
        const int workers = loopWorkers(200, threads);
        std::vector<std::atomic<int>> calls(200);
        // Plain integers on purpose: two threads running under one worker number at once would
        // race here, and the total of 19900 could come out short.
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
    // In the long loop an early index is slow, so that a later failure comes
    // first in time; the indices below the lower failure must still run.
    struct Case {
        // A slow of -1 matches no index, so that case has no delay.
        int count, slow, low, high;
    };
    // The loop runs on threads of its own, and on those of a run's pool.
    for (const Case& c : {Case{50, -1, 17, 23}, Case{2000, 3, 17, 1500}}) {
        for (const auto& [threads, inPool] : {std::pair{1, false}, std::pair{3, false}, std::pair{3, true}}) {
            // The pool is not handed to the loop, which has to find it by itself; it ends with
            // this pass, so the next combination starts without one.
            std::optional<TaskPool> pool;
            if (inPool) pool.emplace(threads);
            std::vector<std::atomic<int>> done(static_cast<std::size_t>(c.count));
            try {
                runParallelLoop(c.count, threads, [&](int i, int) {
                    if (i == c.slow) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    if (i == c.low || i == c.high) throw std::runtime_error("item " + std::to_string(i));
                    // Reached only by items that did not throw.
                    ++done[static_cast<std::size_t>(i)];
                });
                FAIL() << "no failure came back";
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(e.what(), "item " + std::to_string(c.low)) << c.count << " items, " << threads << " threads";
            }
            // Indices above the lower failure may or may not have run, so nothing is asked of
            // them.
            for (int i = 0; i < c.low; ++i) {
                EXPECT_EQ(done[static_cast<std::size_t>(i)].load(), 1) << i << " of " << c.count << ", " << threads;
            }
        }
    }
}
