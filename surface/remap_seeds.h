#pragma once

#include "seed_vec.h"
#include "surf_vec.h"

namespace seedtools {

// After the surface list was replaced (pocket extraction), keeps the seeds
// whose grid points are still surface points, in the order of the new list,
// links each to its new point and gives that point the seed's new position.
// A kept seed keeps all its data. The seeds are found through the seed
// collection's grid table, which still describes them as they were; it is
// rebuilt for the kept seeds at the end. A surface point left without a seed
// carries -1.
void remapSeeds(SeedVec& seeds, SurfVec& surfaces);

// The seeds remapSeeds keeps, as a list, leaving `seeds` as it is.
SeedList seedsOnSurface(const SeedVec& seeds, SurfVec& surfaces);

}  // namespace seedtools
