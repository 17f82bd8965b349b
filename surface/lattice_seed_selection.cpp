/*
 * Thins out seeds with a lattice derived from a point cloud. The cloud's mean becomes the centre
 * and the eigenvectors of its scatter matrix the axes; each seed is then scored by how far it lies
 * from the nearest lattice point. Seeds are visited from the lowest score up, and a choice can
 * make later seeds unavailable, so the visiting order shapes the result.
 */
#include "lattice_seed_selection.h"

#include "fatal_error.h"
#include "seed_selection.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <string>
#include <utility>

namespace seedtools {

namespace {

using Matrix3 = std::array<std::array<double, 3>, 3>;

// Eigenvectors of a symmetric 3x3 matrix by cyclic Jacobi rotations, as the
// columns of the returned matrix; `a` ends diagonal (the eigenvalues).
Matrix3 jacobiEigenvectors(Matrix3& a) {
    Matrix3 v{};
    for (int i = 0; i < 3; ++i) v[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = 1.0;
    for (int sweep = 0; sweep < 50; ++sweep) {
        const double off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
        // Already diagonal input leaves at once with identity axes; the sweep limit bounds the
        // loop when rounding keeps a residue.
        if (off == 0.0) break;
        for (std::size_t p = 0; p < 2; ++p) {
            for (std::size_t q = p + 1; q < 3; ++q) {
                if (a[p][q] == 0.0) continue;
                const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
                // Takes the smaller root, so a turn never exceeds 45 degrees. Zero theta must
                // count as positive: for diagonal 2, 2 and off-diagonal 1, t is 1 and the diagonal
                // becomes 1, 3.
                const double t = (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0);
                const double s = t * c;
                for (std::size_t k = 0; k < 3; ++k) {
                    const double akp = a[k][p], akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                // The row update must read what the column update wrote; together they apply the
                // rotation from both sides and keep the matrix symmetric.
                for (std::size_t k = 0; k < 3; ++k) {
                    const double apk = a[p][k], aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                for (std::size_t k = 0; k < 3; ++k) {
                    const double vkp = v[k][p], vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
        }
    }
    return v;
}

}  // namespace

PointLattice latticeOfPoints(const std::vector<std::array<double, 3>>& points, double spacingA) {
    PointLattice lattice;
    lattice.spacingA = spacingA;
    // Returning here avoids dividing by a zero count; the lattice sits at the origin along the
    // coordinate axes.
    if (points.empty()) {
        for (std::size_t i = 0; i < 3; ++i) lattice.axes[i][i] = 1.0;
        return lattice;
    }
    for (const auto& p : points) {
        for (std::size_t k = 0; k < 3; ++k) lattice.centre[k] += p[k];
    }
    for (double& c : lattice.centre) c /= static_cast<double>(points.size());
    // The sums are not divided by the count, since scaling leaves the eigenvectors unchanged.
    Matrix3 scatter{};
    for (const auto& p : points) {
        const double d[3] = {p[0] - lattice.centre[0], p[1] - lattice.centre[1], p[2] - lattice.centre[2]};
        for (std::size_t i = 0; i < 3; ++i) {
            for (std::size_t j = 0; j < 3; ++j) scatter[i][j] += d[i] * d[j];
        }
    }
    const Matrix3 v = jacobiEigenvectors(scatter);
    for (std::size_t i = 0; i < 3; ++i) {
        // Transposes: eigenvectors are columns in v but rows in the lattice.
        for (std::size_t k = 0; k < 3; ++k) lattice.axes[i][k] = v[k][i];
    }
    return lattice;
}

double latticeOffsetSquared(const PointLattice& lattice, const std::array<double, 3>& point) {
    const double d[3] = {point[0] - lattice.centre[0], point[1] - lattice.centre[1], point[2] - lattice.centre[2]};
    double sum = 0.0;
    for (const auto& axis : lattice.axes) {
        // The axes are orthonormal, so each can be rounded separately. A projection of 5 at
        // spacing 2 gives 2.5, rounds to 3 and adds 0.25, the most one axis can add.
        const double u = (axis[0] * d[0] + axis[1] * d[1] + axis[2] * d[2]) / lattice.spacingA;
        const double off = u - std::round(u);
        sum += off * off;
    }
    return sum;
}

void SelSeedByLattice(SeedVec& seeds, int n, const std::vector<std::array<double, 3>>& anchors) {
    if (seeds.size() == 0) throw FatalError("seed size is too small : 0\n", -1);
    std::vector<std::array<double, 3>> points;
    points.reserve(static_cast<std::size_t>(seeds.size()));
    for (const Seed& seed : seeds.getSeeds()) {
        float x, y, z;
        seed.getEXYZ(x, y, z);
        points.push_back({x, y, z});
    }
    // The x spacing alone turns n into Angstrom: 3 steps of 0.5 give 1.5.
    const PointLattice lattice =
        latticeOfPoints(anchors.empty() ? points : anchors, static_cast<double>(n) * seeds.geometry.spacing[0]);
    std::vector<double> offset(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) offset[i] = latticeOffsetSquared(lattice, points[i]);
    std::vector<int> order(points.size());
    std::iota(order.begin(), order.end(), 0);
    // Ties (rare for positions off the grid's own axes) go to the earlier seed.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return offset[static_cast<std::size_t>(a)] < offset[static_cast<std::size_t>(b)];
    });

    AvailableSeeds available(seeds.size());
    SeedList chosen;
    for (const int i : order) {
        // Availability is checked at each turn because an earlier choice may have removed this
        // seed.
        if (available.isAvailable(i)) chooseSeed(seeds, available, i, n, chosen);
    }
    finishSelection(seeds, std::move(chosen));
}

}  // namespace seedtools
