#pragma once

#include <functional>

namespace seedtools {

// The thread count a run asks for: `requested` itself when positive, every
// core the system reports for 0 (at least 1 when it reports none).
int resolveThreadCount(int requested);

// The number of threads runParallelLoop uses at most for `count` items and a
// request of `threads`: 1 for threads <= 1, never more than count.
int loopWorkers(int count, int threads);

// Calls work(i, worker) once for every i in 0 .. count - 1. With threads <= 1
// the calls run on the calling thread in index order; otherwise up to
// loopWorkers(count, threads) threads (the calling one included) take the
// indices in increasing order: those of the pool the calling thread works for
// (TaskPool::current()), as many as it has, or threads made for this loop
// alone where there is none. `worker`, below loopWorkers(count, threads),
// names the thread making the call, so that each thread can keep scratch
// storage of its own. `work` must write its results to storage of its own
// index only, so that the outcome is the same for every thread count.
//
// When calls throw, the remaining indices are abandoned and, once every thread
// has ended, the exception of the lowest failing index is rethrown: the one a
// run on a single thread would have met first.
void runParallelLoop(int count, int threads, const std::function<void(int index, int worker)>& work);

}  // namespace seedtools
