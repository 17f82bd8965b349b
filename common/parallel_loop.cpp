#include "parallel_loop.h"

#include "task_pool.h"

#include <algorithm>
#include <thread>

namespace seedtools {

int resolveThreadCount(int requested) {
    if (requested > 0) return requested;
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? static_cast<int>(cores) : 1;
}

int loopWorkers(int count, int threads) { return std::max(1, std::min(threads, count)); }

void runParallelLoop(int count, int threads, const std::function<void(int index, int worker)>& work) {
    const int workers = loopWorkers(count, threads);
    if (TaskPool* pool = TaskPool::current()) {
        pool->parallelFor(count, workers, work);
        return;
    }
    if (workers == 1) {
        for (int i = 0; i < count; ++i) work(i, 0);
        return;
    }
    // A caller outside any run (a test, a tool of its own) gets threads for
    // this loop alone.
    TaskPool pool(workers);
    pool.parallelFor(count, workers, work);
}

}  // namespace seedtools
