#pragma once

#include "run_config.h"
#include "seed_vec.h"
#include "surf_vec.h"
#include "volume_dx.h"

// With a ligand, cuts the surface down to the pocket the ligand faces and
// re-links the seeds; with -lcs also measures the pocket. Returns the pocket
// size in Angstrom (the smallest edge of the compacted pocket grid), 5.0 when
// the pocket is not measured.
float runPocketStage(const RunConfig& config, const VolumeDX& filled, SeedVec& seeds,
                     SurfVec& surfaces);

// Keeps the seeds at the interface with the ligand.
void runLigandStage(const RunConfig& config, float pocketSize, SeedVec& seeds);

// The radius of the interface from the pocket size: half the size less 2 A,
// kept within 3.0 and 8.5 A.
float pocketSizeRadius(float pocketSize);
