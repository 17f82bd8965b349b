#include "task_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <system_error>
#include <utility>

namespace seedtools {

namespace {

// The pool whose work the thread is doing, set for the owner by the pool's
// lifetime and for a pool's threads by their whole life.
thread_local TaskPool* currentPool = nullptr;

// Each thread takes about this many runs of indices from a loop.
constexpr int kRunsPerWorker = 8;

// One parallelFor in progress. Helpers hold it shared: a helper that starts
// after the loop closed finds it still there, and leaves without touching the
// caller's work, which may be gone.
class Loop {
public:
    Loop(int count, int workers, const TaskPool::LoopWork& work)
        : count_(count),
          run_(std::max(1, count / (workers * kRunsPerWorker))),
          work_(work),
          failedAt_(count) {}

    // A helper's part: nothing once the caller has closed the loop.
    void help(int worker) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (closed_) return;
            ++active_;
        }
        take(worker);
        const std::lock_guard<std::mutex> lock(mutex_);
        if (--active_ == 0) idle_.notify_all();
    }

    // The caller's part, then the wait for the helpers at work; rethrows the
    // failure of the lowest index.
    void runAndClose() {
        take(0);
        std::unique_lock<std::mutex> lock(mutex_);
        closed_ = true;
        idle_.wait(lock, [this] { return active_ == 0; });
        if (failure_) std::rethrow_exception(failure_);
    }

private:
    // Indices go out in runs of consecutive ones: a shared counter taken for
    // every index of a light loop kept the two cores trading its cache line,
    // and neighbouring results written from both cores shared lines too. A
    // run is short enough that the last ones still spread over the threads.
    // Runs are handed out in increasing order and each is worked through in
    // order, so every index below a failing one has been taken and runs to
    // its end: the lowest failure is the one a single thread would have
    // stopped at.
    void take(int worker) {
        for (;;) {
            const long long first = next_.fetch_add(run_);
            if (first >= count_) return;
            const int end = static_cast<int>(std::min<long long>(count_, first + run_));
            for (int i = static_cast<int>(first); i < end; ++i) {
                if (i >= failedAt_.load(std::memory_order_relaxed)) return;
                try {
                    work_(i, worker);
                } catch (...) {
                    const std::lock_guard<std::mutex> lock(mutex_);
                    if (i < failedAt_.load()) {
                        failure_ = std::current_exception();
                        failedAt_.store(i);
                    }
                    return;
                }
            }
        }
    }

    const int count_;
    const int run_;
    const TaskPool::LoopWork& work_;
    std::atomic<long long> next_{0};  // wide enough to run past any count
    std::atomic<int> failedAt_;       // indices from here on are abandoned
    std::mutex mutex_;
    std::condition_variable idle_;
    std::exception_ptr failure_;
    int active_ = 0;
    bool closed_ = false;
};

}  // namespace

TaskPool::TaskPool(int threads) : outer_(currentPool) {
    currentPool = this;
    for (int i = 1; i < threads; ++i) {
        try {
            workers_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            break;  // the system gives no more threads: go on with those we have
        }
    }
}

TaskPool::~TaskPool() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
        queue_.clear();
    }
    changed_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    currentPool = outer_;
}

TaskPool* TaskPool::current() { return currentPool; }

void TaskPool::post(std::function<void()> job) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(job));
    }
    changed_.notify_one();
}

void TaskPool::work() {
    currentPool = this;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return ending_ || !queue_.empty(); });
        if (ending_) return;
        std::function<void()> job = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

void TaskPool::runDeclared(Declared& declared) {
    const auto start = std::chrono::steady_clock::now();
    try {
        declared.task(declared.log);
    } catch (...) {
        declared.failure = std::current_exception();
    }
    declared.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        declared.done = true;
    }
    // The owner waits among the workers for its tasks to be done.
    changed_.notify_all();
}

void TaskPool::run(std::string name, Task task) {
    declared_.push_back(std::make_unique<Declared>());
    Declared& declared = *declared_.back();
    declared.name = std::move(name);
    declared.task = std::move(task);
    post([this, &declared] { runDeclared(declared); });
}

TaskPool::Report TaskPool::finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto allDone = [this] {
        return std::all_of(declared_.begin(), declared_.end(), [](const auto& d) { return d->done; });
    };
    // The owner works too: with no thread started, it runs every task here.
    while (!allDone()) {
        if (queue_.empty()) {
            changed_.wait(lock, [&] { return !queue_.empty() || allDone(); });
            continue;
        }
        std::function<void()> job = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
    std::vector<std::unique_ptr<Declared>> tasks = std::move(declared_);
    declared_.clear();
    lock.unlock();
    Report report;
    for (const auto& task : tasks) {
        finished_.emplace_back(task->name, task->seconds);
        if (report.failure_) continue;
        report.logs_.push_back(task->log.str());
        report.failure_ = task->failure;
    }
    return report;
}

void TaskPool::wait(std::ostream& out) { finish().write(out); }

void TaskPool::Report::write(std::ostream& out) const {
    for (const std::string& log : logs_) out << log;
    if (failure_) std::rethrow_exception(failure_);
}

void TaskPool::parallelFor(int count, int threads, const LoopWork& work) {
    const int workers = std::max(1, std::min({threads, count, this->threads()}));
    if (workers == 1) {
        for (int i = 0; i < count; ++i) work(i, 0);
        return;
    }
    const auto loop = std::make_shared<Loop>(count, workers, work);
    for (int worker = 1; worker < workers; ++worker) post([loop, worker] { loop->help(worker); });
    loop->runAndClose();
}

}  // namespace seedtools
