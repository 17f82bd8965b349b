#pragma once

#include <array>
#include <vector>

namespace seedtools {

using Point3 = std::array<double, 3>;

// A proper rotation followed by a translation: p -> rotation * p + translation.
struct RigidTransform {
    std::array<std::array<double, 3>, 3> rotation{{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}};
    Point3 translation{0.0, 0.0, 0.0};
};

Point3 applyTransform(const RigidTransform& transform, const Point3& p);

// The rigid transform that moves `moving` onto `fixed` (point i onto point i)
// with the least weighted sum of squared distances, weights >= 0. Found as
// the eigenvector of the largest eigenvalue of the 4x4 quaternion matrix of
// the weighted covariance, so the result is a rotation, never a reflection.
// With fewer than three points, or points on a line, the rotation about the
// undetermined axes is one of the equally good ones. With no point or a zero
// total weight, the identity.
RigidTransform fitRigidTransform(const std::vector<Point3>& moving, const std::vector<Point3>& fixed,
                                 const std::vector<double>& weights);

// How well the matched seeds' positions agree once the second pocket's seeds
// are moved onto the first's.
struct Superposition {
    RigidTransform transform;  // moves the second pocket's positions onto the first's
    double rmsdA = 0.0;        // unweighted, over every pair; NaN with no pair
    int pairsWithin2A = 0;     // pairs at most 2 Angstrom apart after the move
    std::vector<double> pairDistancesA;  // per pair, after the move
};

Superposition superpose(const std::vector<Point3>& first, const std::vector<Point3>& second,
                        const std::vector<double>& weights);

}  // namespace seedtools
