#include "parallel_loop.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>

namespace seedtools {

#endif

int resolveThreadCount(int requested) {
    if (requested > 0) return requested;
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? static_cast<int>(cores) : 1;
}

int loopWorkers(int count, int threads) { return std::max(1, std::min(threads, count)); }

namespace {

// Each thread takes about this many runs of indices from a loop.
constexpr int kRunsPerWorker = 8;

// Linux queues a new thread on its creator's processor. The creator goes on
// with its own share of the loop, so the new thread waited there, often for
// milliseconds, until the scheduler moved it: on two cores, longer than many
// a loop takes. A new thread is therefore started on the other processors
// the process may use and, once it runs, given back all of them.
class StartAway {
public:
    StartAway() {
#ifdef __linux__
        usable_ = sched_getaffinity(0, sizeof allowed_, &allowed_) == 0;
        const int here = sched_getcpu();
        others_ = allowed_;
        if (usable_ && here >= 0) CPU_CLR(here, &others_);
        usable_ = usable_ && here >= 0 && CPU_COUNT(&others_) > 0;
#endif
    }

    // Called by the creator for a thread just made.
    void place(std::thread& thread) const {
#ifdef __linux__
        if (usable_) pthread_setaffinity_np(thread.native_handle(), sizeof others_, &others_);
#else
        static_cast<void>(thread);
#endif
    }

    // Called by the new thread first.
    void release() const {
#ifdef __linux__
        if (usable_) pthread_setaffinity_np(pthread_self(), sizeof allowed_, &allowed_);
#endif
    }

private:
#ifdef __linux__
    cpu_set_t allowed_;
    cpu_set_t others_;
    bool usable_ = false;
#endif
};

}  // namespace

void runParallelLoop(int count, int threads, const std::function<void(int index, int worker)>& work) {
    const int workers = loopWorkers(count, threads);
    if (workers == 1) {
        for (int i = 0; i < count; ++i) work(i, 0);
        return;
    }

    // Indices go out in runs of consecutive ones: a shared counter taken for
    // every index of a light loop kept the two cores trading its cache line,
    // and neighbouring results written from both cores shared lines too. A
    // run is short enough that the last ones still spread over the threads.
    const int run = std::max(1, count / (workers * kRunsPerWorker));
    std::atomic<long long> next{0};  // wide enough to run past any count
    // Indices from here on are abandoned: the lowest failing index so far.
    std::atomic<int> failedAt{count};
    std::mutex failureMutex;
    std::exception_ptr failure;

    // Runs are handed out in increasing order and each is worked through in
    // order, so every index below a failing one has been taken and runs to
    // its end: the lowest failure is the one a single thread would have
    // stopped at.
    const auto take = [&](int worker) {
        for (;;) {
            const long long first = next.fetch_add(run);
            if (first >= count) return;
            const int end = static_cast<int>(std::min<long long>(count, first + run));
            for (int i = static_cast<int>(first); i < end; ++i) {
                if (i >= failedAt.load(std::memory_order_relaxed)) return;
                try {
                    work(i, worker);
                } catch (...) {
                    const std::lock_guard<std::mutex> lock(failureMutex);
                    if (i < failedAt.load()) {
                        failure = std::current_exception();
                        failedAt.store(i);
                    }
                    return;
                }
            }
        }
    };

    const StartAway away;
    std::atomic<int> placed{0};  // the workers the creator has placed
    std::vector<std::thread> pool;
    pool.reserve(static_cast<std::size_t>(workers - 1));
    for (int worker = 1; worker < workers; ++worker) {
        try {
            pool.emplace_back([&take, &away, &placed, worker] {
                // Given back every processor only once placed: a release
                // before the placement would be undone by it.
                while (placed.load() < worker) std::this_thread::yield();
                away.release();
                take(worker);
            });
        } catch (const std::system_error&) {
            break;  // the system gives no more threads: go on with those we have
        }
        away.place(pool.back());
        placed.store(worker);
    }
    take(0);
    for (std::thread& thread : pool) thread.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace seedtools
