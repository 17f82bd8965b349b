#pragma once

#include "surface_distances.h"

#include <array>
#include <vector>

namespace seedtools {

// One seed of a pocket as the comparison sees it, the record of the numeric
// seed file. Its position in the pocket's vector is its position in the seed
// file, the number by which the distance lists of that file refer to it.
struct SEED {
    double x = 0.0, y = 0.0, z = 0.0;  // position in Angstrom
    // Local invariant blocks by meaning: 0 shape, 1 electrostatic potential,
    // 2 visibility, 3 hydrogen bonding, 4 hydrophobicity, 5 aromaticity.
    std::array<std::vector<double>, 6> proInvs;
    int nHBD = 0;   // local voxels with hydrogen-bond value above 0.5
    int nHBA = 0;   // local voxels with hydrogen-bond value below -0.5
    int nAROM = 0;  // local aromatic voxels
    int nDbtw = 0;  // number of distances the file states
    // Surface distances in grid steps; entry k belongs to seed k of the same file.
    SurfaceDistances dbtwSeed;
    // Neighbour-distance histogram: 40 bins derived from dbtwSeed by the
    // comparison (the files do not hold it).
    std::vector<double> neibDis;
};

// The invariant slot of the labelled form that block k of the record carries.
constexpr std::array<int, 6> kNumericBlockSlots = {0, 3, 4, 5, 6, 7};

}  // namespace seedtools
