// The reader of the numeric seed file, from memory, and the neighbour
// histograms the comparison derives from what it read.

#include "fatal_error.h"
#include "fuzz_input.h"
#include "numeric_seed_file.h"
#include "seed_distance.h"
#include "seed_promises.h"

#include <sstream>

using namespace seedtools;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<SEED> seeds;
    try {
        readNumericSeeds(in, "fuzz.seeds", seeds);
    } catch (const FatalError&) {
        requireThat(seeds.empty(), "a refused file leaves the seeds as they were");
        return 0;
    }
    checkSeedPromises(seeds);
    for (SEED& seed : seeds) NeibDis(seed);
    return 0;
}
