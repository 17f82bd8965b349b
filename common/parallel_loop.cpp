#include "parallel_loop.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

int resolveThreadCount(int requested) {
    if (requested > 0) return requested;
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? static_cast<int>(cores) : 1;
}

int loopWorkers(int count, int threads) { return std::max(1, std::min(threads, count)); }

void runParallelLoop(int count, int threads, const std::function<void(int index, int worker)>& work) {
    const int workers = loopWorkers(count, threads);
    if (workers == 1) {
        for (int i = 0; i < count; ++i) work(i, 0);
        return;
    }

    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    std::mutex failureMutex;
    int failedIndex = count;
    std::exception_ptr failure;

    // Indices are handed out in increasing order, so every index below a
    // failing one has been taken and runs to its end: the lowest failure is
    // the one a single thread would have stopped at.
    const auto run = [&](int worker) {
        while (!stop.load()) {
            const int i = next.fetch_add(1);
            if (i >= count) return;
            try {
                work(i, worker);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failureMutex);
                if (i < failedIndex) {
                    failedIndex = i;
                    failure = std::current_exception();
                }
                stop = true;
                return;
            }
        }
    };

    std::vector<std::thread> pool;
    pool.reserve(static_cast<std::size_t>(workers - 1));
    for (int worker = 1; worker < workers; ++worker) {
        try {
            pool.emplace_back(run, worker);
        } catch (const std::system_error&) {
            break;  // the system gives no more threads: go on with those we have
        }
    }
    run(0);
    for (std::thread& thread : pool) thread.join();
    if (failure) std::rethrow_exception(failure);
}
