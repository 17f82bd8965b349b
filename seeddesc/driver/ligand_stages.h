#pragma once

#include "run_config.h"
#include "seed_vec.h"
#include "surf_vec.h"
#include "volume_dx.h"

#include <ostream>
#include <vector>

// With a ligand, the surface points of the pocket the ligand faces (see
// findPocket); its messages go to `log`. Without one, none.
std::vector<int> findPocketStage(const RunConfig& config, const VolumeDX& filled, const SurfVec& surfaces,
                                 std::ostream& log);

// With a ligand, cuts the surface down to that pocket and re-links the seeds;
// with -lcs also measures the pocket. Returns the pocket size in Angstrom (the
// smallest edge of the compacted pocket grid), 5.0 when the pocket is not
// measured.
float keepPocketStage(const RunConfig& config, const std::vector<int>& pocket, SeedVec& seeds, SurfVec& surfaces);

// Keeps the seeds at the interface with the ligand.
void runLigandStage(const RunConfig& config, float pocketSize, SeedVec& seeds);

// The radius of the interface from the pocket size: half the size less 2 A,
// kept within 3.0 and 8.5 A.
float pocketSizeRadius(float pocketSize);
