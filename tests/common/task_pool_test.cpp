/*
 * Checks the task pool from its owner's side: tasks are queued with run(), and wait() or finish()
 * then gathers their logs and failures. Sleeps and varying thread counts disturb the order in
 * which tasks end, while the expected text stays that of a serial run. Further tests cover reuse
 * after a failure, a pool of one thread, parallel loops nested inside tasks, and which pool
 * current() names. Tasks capture locals by reference, so those locals must outlive the wait() that
 * ends the run.
 */
#include "task_pool.h"

#include "parallel_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace seedtools;

namespace {

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

TEST(TaskPool, LogsAndTheFirstFailureComeInTheOrderTasksWereDeclared) {
    // Tasks end in the reverse of their order (the earlier ones sleep
    // longer), and the later failure happens first in time; every task still
    // runs to its end, and the report is that of a run one after the other.
    for (int threads : {1, 2, 4}) {
        TaskPool pool(threads);
        std::atomic<int> ran{0};
        const int kTasks = 5;
        for (int t = 0; t < kTasks; ++t) {
            // The loop counter is captured by value because the task may run after the loop has
            // moved on; the shared counter and constant outlive wait() and can stay references.
            pool.run("task " + std::to_string(t), [&, t](std::ostream& log) {
                // Task 0 sleeps 25 ms and task 4 only 5 ms.
                sleepMs(5 * (kTasks - t));
                log << "log " << t << "\n";
                ++ran;
                // The throw comes after the log line and the count, so a failing task still leaves
                // both behind.
                if (t == 2 || t == 4) throw std::runtime_error("failure " + std::to_string(t));
            });
        }
        std::ostringstream out;
        try {
            pool.wait(out);
            FAIL() << "no failure came back, " << threads << " threads";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "failure 2") << threads << " threads";
        }
        // The output ends with the log of the task whose failure is reported: tasks 3 and 4 ran
        // too, but their lines are left out.
        EXPECT_EQ(out.str(), "log 0\nlog 1\nlog 2\n") << threads << " threads";
        EXPECT_EQ(ran.load(), kTasks) << threads << " threads";
    }
}

TEST(TaskPool, OnePoolServesRunAfterRunAndKeepsTheirTasksInOrder) {
    TaskPool pool(3);
    std::ostringstream out;
    pool.run("fails", [](std::ostream& log) {
        log << "a\n";
        throw std::runtime_error("first run");
    });
    EXPECT_THROW(pool.wait(out), std::runtime_error);
    for (int run = 0; run < 3; ++run) {
        for (int t = 0; t < 4; ++t) {
            pool.run("run " + std::to_string(run) + " task " + std::to_string(t), [run, t](std::ostream& log) {
                // Even tasks sleep 3 ms and odd ones do not, so with three threads a later task
                // can end before an earlier one.
                sleepMs(t % 2 == 0 ? 3 : 0);
                log << run << t << "\n";
            });
        }
        pool.wait(out);
    }
    EXPECT_EQ(out.str(), "a\n00\n01\n02\n03\n10\n11\n12\n13\n20\n21\n22\n23\n");
    const auto& finished = pool.finishedTasks();
    // One failed task plus three runs of four make 13: a task that threw is listed too, and
    // waiting does not clear the list. The last index is 1 + 2 * 4 + 3 = 12.
    ASSERT_EQ(finished.size(), 13u);
    EXPECT_EQ(finished[0].first, "fails");
    EXPECT_EQ(finished[12].first, "run 2 task 3");
    for (const auto& task : finished) EXPECT_GE(task.second, 0.0) << task.first;
}

TEST(TaskPool, AReportKeptForLaterHoldsWhatWaitWouldWrite) {
    TaskPool pool(2);
    pool.run("search", [](std::ostream& log) {
        log << "searching\n";
        throw std::runtime_error("nothing found");
    });
    // finish() must return normally although the task threw; the exception surfaces when the
    // report is written.
    const TaskPool::Report report = pool.finish();
    std::ostringstream out;
    out << "written in between\n";
    EXPECT_THROW(report.write(out), std::runtime_error);
    EXPECT_EQ(out.str(), "written in between\nsearching\n");
}

TEST(TaskPool, ASinglePoolThreadRunsEveryTaskOnItsOwnerInOrder) {
    TaskPool pool(1);
    EXPECT_EQ(pool.threads(), 1);
    // A plain vector and bool suffice here because the tasks are expected to run one at a time on
    // this thread; with more threads these writes would race.
    std::vector<int> order;
    bool allOnOwner = true;
    const std::thread::id owner = std::this_thread::get_id();
    for (int t = 0; t < 4; ++t) {
        pool.run("task", [&, t](std::ostream&) {
            order.push_back(t);
            allOnOwner = allOnOwner && std::this_thread::get_id() == owner;
        });
    }
    // Nothing starts before the owner waits: there is no other thread.
    EXPECT_TRUE(order.empty());
    std::ostringstream out;
    pool.wait(out);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(allOnOwner);
}

TEST(TaskPool, LoopsInsideTasksUseThePoolAndGiveTheSameResultsAtEveryThreadCount) {
    // Every task runs loops (nested twice) through the plain parallel loop,
    // which must find the pool from any of its threads; sums per index are
    // written to storage of their own index only.
    const int kTasks = 3, kOuter = 40, kInner = 300;
    std::vector<std::vector<long long>> expected;
    for (int threads : {1, 2, 3, 5}) {
        TaskPool pool(threads);
        std::vector<std::vector<long long>> sums(kTasks, std::vector<long long>(kOuter, 0));
        // Atomic because loop bodies on several threads may clear it; it is never set back to true
        // within a pass.
        std::atomic<bool> inPool{true};
        for (int t = 0; t < kTasks; ++t) {
            pool.run("sums", [&, t](std::ostream&) {
                runParallelLoop(kOuter, threads, [&, t](int i, int) {
                    if (TaskPool::current() != &pool) inPool = false;
                    std::vector<long long> inner(kInner, 0);
                    runParallelLoop(kInner, threads, [&](int k, int) { inner[k] = 1LL * (t + 1) * i * k; });
                    sums[t][i] = std::accumulate(inner.begin(), inner.end(), 0LL);
                });
            });
        }
        std::ostringstream out;
        pool.wait(out);
        EXPECT_TRUE(inPool) << threads << " threads";
        // The pass with one thread supplies the reference that the later thread counts must match
        // exactly.
        if (expected.empty()) expected = sums;
        EXPECT_EQ(sums, expected) << threads << " threads";
    }
    // Checks one sum against its closed form, so that agreement on a wrong result is caught: task
    // 1 has factor 2, i is 3, and 0 + ... + 299 is 44850, giving 269100.
    EXPECT_EQ(expected[1][3], 2LL * 3 * (kInner - 1) * kInner / 2);
}

TEST(TaskPool, ThePoolIsCurrentForItsOwnerWhileItLives) {
    EXPECT_EQ(TaskPool::current(), nullptr);
    {
        TaskPool outer(2);
        EXPECT_EQ(TaskPool::current(), &outer);
        {
            // Even a pool of one thread takes over as current; its destruction must bring back the
            // enclosing pool, not null.
            TaskPool inner(1);
            EXPECT_EQ(TaskPool::current(), &inner);
        }
        EXPECT_EQ(TaskPool::current(), &outer);
    }
    EXPECT_EQ(TaskPool::current(), nullptr);
}
