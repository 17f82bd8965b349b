#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace seedtools {

// The threads of one run, made once when the pool is made and ended with it,
// and the two ways work reaches them:
//   - tasks, declared by the thread that owns the pool with run() and awaited
//     with wait(): every task runs to its end, each writes to a log of its
//     own, and wait() reports them as a run of the tasks one after the other
//     would: the logs in the order the tasks were declared, up to and
//     including the first declared task that failed, whose exception is then
//     rethrown. What a task writes elsewhere (std::cout) is not held back.
//   - loops (parallelFor), from any thread working for the pool, a task
//     included: the calling thread takes a share and idle threads help.
//
// A pool of one thread starts none: its tasks run on the owner inside
// wait(), in the order declared, and its loops on the calling thread.
// Threads that wait sleep on a condition variable; none spins.
//
// While a pool lives, its owner and its threads find it as current(): the
// parallel loops deep inside the stages of a run use the run's threads
// without every signature on the way carrying the pool.
class TaskPool {
public:
    using Task = std::function<void(std::ostream& log)>;
    using LoopWork = std::function<void(int index, int worker)>;

    // `threads` counts the owner: threads - 1 are started (fewer where the
    // system gives no more).
    explicit TaskPool(int threads);
    // Queued tasks that have not started are dropped; running ones end first.
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    // The threads working for the pool, the owner included.
    int threads() const { return static_cast<int>(workers_.size()) + 1; }

    // Declares a task; it may start at once on an idle thread. `name` is
    // kept with its time (see finishedTasks).
    void run(std::string name, Task task);

    // Runs (on the owner too) and waits for every task declared since the
    // last wait; writes their logs to `out` and rethrows as described above.
    void wait(std::ostream& out);

    // What wait() reports, kept for later: for a stage whose messages come
    // after output that other stages make once it has ended.
    class Report {
    public:
        // The logs, then the first failure as wait() gives them.
        void write(std::ostream& out) const;

    private:
        friend class TaskPool;
        std::vector<std::string> logs_;
        std::exception_ptr failure_;
    };
    Report finish();

    // Calls work(i, worker) once for every i in 0 .. count - 1 on up to
    // `threads` threads of the pool (see runParallelLoop).
    void parallelFor(int count, int threads, const LoopWork& work);

    // Name and wall-clock seconds of every task awaited so far, in the order
    // declared.
    const std::vector<std::pair<std::string, double>>& finishedTasks() const { return finished_; }

    // The pool the calling thread works for: the innermost one it owns or the
    // one whose thread it is; none otherwise.
    static TaskPool* current();

private:
    struct Declared {
        std::string name;
        Task task;
        std::ostringstream log;
        std::exception_ptr failure;
        double seconds = 0.0;
        bool done = false;
    };

    void post(std::function<void()> job);
    void work();
    void runDeclared(Declared& declared);

    std::mutex mutex_;
    std::condition_variable changed_;  // a job queued, a task done, or the pool ending
    std::deque<std::function<void()>> queue_;
    std::vector<std::unique_ptr<Declared>> declared_;
    std::vector<std::pair<std::string, double>> finished_;
    bool ending_ = false;
    std::vector<std::thread> workers_;
    TaskPool* outer_;  // the owner's pool before this one
};

}  // namespace seedtools
