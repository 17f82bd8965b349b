#pragma once

#include <functional>

// Calls work(i) once for every i in 0 .. count - 1. With threads <= 1 the calls
// run on the calling thread in index order; otherwise up to `threads` threads
// (the calling one included) take the indices in increasing order. `work` must
// write its result to storage of its own index only, so that the outcome is the
// same for every thread count.
//
// When calls throw, the remaining indices are abandoned and, once every thread
// has ended, the exception of the lowest failing index is rethrown: the one a
// run on a single thread would have met first.
void runSeedLoop(int count, int threads, const std::function<void(int)>& work);
