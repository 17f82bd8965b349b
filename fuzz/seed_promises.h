#pragma once

#include "seed_record.h"

#include <vector>

namespace seedtools {

// What seeds read without complaint promise the comparison: finite numbers,
// as many distances as stated and at least one per seed of the file, and the
// same invariant block lengths in every seed.
void checkSeedPromises(const std::vector<SEED>& seeds);

}  // namespace seedtools
