#include "collection_packing.h"

#include "fatal_error.h"
#include "packed_collection.h"
#include "parallel_loop.h"
#include "progress_bar.h"

#include <algorithm>

namespace seedtools {

std::vector<std::string> packCollection(const PocketCollection& collection, const std::string& source,
                                        const std::string& path, int threads, bool keepGoing, bool progress,
                                        std::ostream& progressOut, InvariantPrecision precision) {
    // Pockets are read a batch at a time on every thread and written in
    // order, so memory holds one batch and not the collection.
    constexpr std::size_t kBatch = 256;
    const int workers = resolveThreadCount(threads);
    ProgressBar bar(collection.size(), "pockets", progress, progressOut);
    std::vector<std::string> skipped;
    std::vector<std::vector<SEED>> batch(kBatch);
    std::vector<std::string> problems(kBatch);
    std::vector<char> ok(kBatch);
    std::size_t start = 0, count = 0, at = 0;  // the batch holds pockets start .. start + count - 1

    writePackedCollection(path, [&](std::string& name, std::vector<SEED>& seeds) {
        for (;;) {
            if (at == count) {
                start += count;
                if (start >= collection.size()) {
                    // A pack of nothing would be searched as a collection
                    // that matches nothing.
                    if (skipped.size() == collection.size()) {
                        throw FatalError("seedsearch: no pocket of " + source + " could be read: nothing packed\n", 1,
                                         FatalError::Stream::Err);
                    }
                    return false;
                }
                count = std::min(kBatch, collection.size() - start);
                at = 0;
                runParallelLoop(static_cast<int>(count), workers, [&](int index, int) {
                    const std::size_t i = static_cast<std::size_t>(index);
                    ok[i] = collection.tryLoad(start + i, batch[i], problems[i]);
                    if (!ok[i] && !keepGoing) throw FatalError(problems[i] + "\n", 1, FatalError::Stream::Err);
                    bar.advance();
                });
            }
            const std::size_t i = at++;
            if (!ok[i]) {
                skipped.push_back(problems[i]);
                continue;
            }
            name = collection.storedName(start + i);
            seeds.swap(batch[i]);
            return true;
        }
    }, precision);
    bar.finish();
    return skipped;
}

}  // namespace seedtools
