#pragma once

#include "seed_vec.h"

#include <array>
#include <vector>

namespace seedtools {

// A cubic lattice fixed to a cloud of points rather than to the grid: centred
// on the points' mean, its axes along their principal axes. A cubic lattice
// about its centre is the same whatever the axes' signs and order, so only
// the axes' directions matter, and those follow the points when they are
// turned or moved.
struct PointLattice {
    std::array<double, 3> centre{};
    std::array<std::array<double, 3>, 3> axes{};  // rows: orthonormal axes
    double spacingA = 1.0;
};

// The lattice of the given points (Angstrom) with the given spacing.
PointLattice latticeOfPoints(const std::vector<std::array<double, 3>>& points, double spacingA);

// Squared distance, in lattice spacings, from a point to its nearest lattice point.
double latticeOffsetSquared(const PointLattice& lattice, const std::array<double, 3>& point);

// Keeps seeds about n grid steps apart as SelSeedByInterval does (the chosen
// seed's neighbourhood of radius n removed), but chooses them in an order set
// by the molecule instead of the grid: the seed nearest to a point of the
// lattice of the anchor points (spacing n grid steps) first, and so on while
// any seed is available. The anchors are atoms (the ligand's, or the
// molecule's), which do not move with the grid, so where the grid falls
// hardly moves the seeds; the surface's own points would not do, since the
// pocket cut from the surface gains or loses a rim of points with the grid
// and its principal axes swing. No anchor: the seeds' own positions. An
// empty collection ends the run as the interval selection does ("seed size
// is too small : 0", status -1).
void SelSeedByLattice(SeedVec& seeds, int n, const std::vector<std::array<double, 3>>& anchors);

}  // namespace seedtools
