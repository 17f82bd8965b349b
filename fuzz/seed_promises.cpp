/*
 * Runs through the seeds one by one and hands each condition to requireThat with its message; an
 * empty list passes untested.
 */
#include "seed_promises.h"

#include "fuzz_input.h"

#include <cmath>

namespace seedtools {

namespace {

bool allFinite(const std::vector<double>& values) {
    for (double v : values) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

}  // namespace

void checkSeedPromises(const std::vector<SEED>& seeds) {
    for (const SEED& seed : seeds) {
        requireThat(std::isfinite(seed.x) && std::isfinite(seed.y) && std::isfinite(seed.z),
                    "a seed position is finite");
        requireThat(seed.nDbtw == static_cast<int>(seed.dbtwSeed.size()), "a seed holds the distances it states");
        // More is allowed: in a file of 3 seeds, one with 5 distances passes and one with 2 fails.
        requireThat(seed.dbtwSeed.size() >= seeds.size(), "a seed has a distance to every seed of its file");
        requireThat(allFinite(seed.dbtwSeed.toVector()), "distances are finite");
        for (size_t k = 0; k < seed.proInvs.size(); ++k) {
            // The first seed is the yardstick: it passes against itself, and later seeds are held
            // to its lengths.
            requireThat(seed.proInvs[k].size() == seeds.front().proInvs[k].size(),
                        "every seed has the invariant block lengths of the first");
            requireThat(allFinite(seed.proInvs[k]), "invariants are finite");
        }
    }
}

}  // namespace seedtools
