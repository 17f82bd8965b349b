#pragma once

#include "surf_vec.h"
#include "volume_dx.h"

#include <array>
#include <vector>

namespace seedtools {

// What makes a pocket: probes on a lattice through the solvent, the buried
// ones among them, their connected groups, and the surface points lining
// each group.
struct PocketFinderSettings {
    float latticeStepA = 1.0f;    // probe spacing, rounded to whole grid steps (at least one)
    int directions = 30;          // rays per probe
    float reachA = 10.0f;         // how far a ray looks for the molecule
    double minBuriedness = 0.7;   // fraction of rays blocked for a probe to be buried
    float liningA = 2.0f;         // a surface point this close to a buried probe lines its pocket
    int minPoints = 30;           // pockets lined by fewer surface points are dropped
};

// One pocket: its buried probes, the surface points lining it and its score.
struct FoundPocket {
    double score = 0.0;
    std::array<double, 3> centre{};                // mean of the probes' positions, Angstrom
    std::vector<std::array<float, 3>> probes;      // positions, Angstrom, in lattice order
    std::vector<std::array<int, 3>> cells;         // of each probe, its place on the lattice
    std::vector<double> buriedness;                // of each probe
    std::vector<int> surfacePoints;                // indices into the surface list, ascending
    double volumeA3 = 0.0;                         // probes times the volume of a lattice cell
};

// The score that ranks the pockets: the volume of the buried probes, each
// weighted by how much more than the threshold of the sky it hides, from 0
// at the threshold to 1 fully enclosed. A large pocket scores above a small
// one, and an enclosed one above an open groove of the same size: what a
// drug-like molecule needs is room to fill and walls to touch.
double pocketScore(const std::vector<double>& buriedness, double minBuriedness, double cellVolumeA3);

// The pockets of the molecule whose solvent mask (1 in the solvent, 0 in the
// interior) and surface are given, best first; ties keep the order of their
// first probe on the lattice. The same pockets at every thread count.
std::vector<FoundPocket> findPockets(const VolumeDX& solvent, const SurfVec& surfaces,
                                     const PocketFinderSettings& settings, int threads);

}  // namespace seedtools
