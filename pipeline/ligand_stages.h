#pragma once

#include "run_config.h"
#include "seed_vec.h"
#include "surf_vec.h"
#include "volume_dx.h"

#include <optional>
#include <ostream>
#include <vector>

namespace seedtools {

// With a ligand, the surface points of the pocket the ligand faces (see
// findPocket, on up to `threads` threads); its messages go to `log`. Without
// one, none.
std::vector<int> findPocketStage(const RunConfig& config, const VolumeDX& filled, const SurfVec& surfaces,
                                 std::ostream& log, int threads);

// The surface and the seeds a pocket was cut from, still linked to each other.
struct WholeSurface {
    SurfVec surfaces;
    SeedVec seeds;
};

// With a ligand, `surfaces` and `seeds` become the pocket's points and the
// seeds on them (see keepPocket and remapSeeds), and the whole lists they held
// are returned for the stages that read beyond the pocket. Without one,
// nothing changes and nothing is returned.
std::optional<WholeSurface> cutPocketStage(const RunConfig& config, const std::vector<int>& pocket, SeedVec& seeds,
                                           SurfVec& surfaces);

// The pocket size in Angstrom: with -lcs, the smallest edge of the compacted
// grid of the pocket's points; 5.0 otherwise.
float pocketSizeStage(const RunConfig& config, const SurfVec& surfaces);

// Keeps the seeds at the interface with the ligand.
void runLigandStage(const RunConfig& config, float pocketSize, SeedVec& seeds);

// The radius of the interface from the pocket size: half the size less 2 A,
// kept within 3.0 and 8.5 A.
float pocketSizeRadius(float pocketSize);

}  // namespace seedtools
