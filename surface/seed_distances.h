#pragma once

#include "seed_vec.h"
#include "surf_vec.h"
#include "surface_adjacency.h"

namespace seedtools {

// Gives every seed its distances to all seeds along the surface: the number of
// steps of a shortest walk between 26-neighbouring grid points that stays on
// surface points (a diagonal step counts 1), stored as the seed's dbtwSeed,
// [N, d0, ..., d(N-1)] by seed position.
//
// Ends the run with status 1 when the two collections are not on the same
// grid ("Surface grid parameters are matched with Seed grid parameters! ")
// or when some seed cannot reach every other ("ERROR: the pocket surface is
// segmentated!"). The seeds and their order must not change afterwards.
// The walks run on `threads` threads; the failure reported is that of the
// lowest seed, as on one thread.
void mapDistBtwSeeds(SeedVec& seeds, const SurfVec& surfaces, int threads = 1);
// The same along the surface's links, looked up before.
void mapDistBtwSeeds(SeedVec& seeds, const SurfVec& surfaces, const SurfaceAdjacency& adjacency, int threads = 1);

}  // namespace seedtools
