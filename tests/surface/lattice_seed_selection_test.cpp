#include "fatal_error.h"
#include "lattice_seed_selection.h"
#include "seed_grid_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace seedtools;

namespace {

using Point = std::array<double, 3>;

// A turn by 0.7 rad about the axis (1, 2, 2) / 3 and a move.
Point turned(const Point& p) {
    const double c = std::cos(0.7), s = std::sin(0.7), x = 1.0 / 3, y = 2.0 / 3, z = 2.0 / 3;
    const double m[3][3] = {{c + x * x * (1 - c), x * y * (1 - c) - z * s, x * z * (1 - c) + y * s},
                            {y * x * (1 - c) + z * s, c + y * y * (1 - c), y * z * (1 - c) - x * s},
                            {z * x * (1 - c) - y * s, z * y * (1 - c) + x * s, c + z * z * (1 - c)}};
    const Point move{7.3, -4.1, 12.6};
    Point q{};
    for (std::size_t i = 0; i < 3; ++i) q[i] = m[i][0] * p[0] + m[i][1] * p[1] + m[i][2] * p[2] + move[i];
    return q;
}

// An elongated cloud: its principal axes are well apart.
std::vector<Point> cloud() {
    std::mt19937 random(11);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<Point> points;
    for (int i = 0; i < 40; ++i) points.push_back({4.0 * normal(random), 2.0 * normal(random), 0.7 * normal(random)});
    return points;
}

}  // namespace

TEST(LatticeSeedSelection, LatticeAxesAreOrthonormalAndFollowTheCloud) {
    const std::vector<Point> points = cloud();
    const PointLattice lattice = latticeOfPoints(points, 2.5);
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j) {
            const auto& a = lattice.axes[i];
            const auto& b = lattice.axes[j];
            EXPECT_NEAR(a[0] * b[0] + a[1] * b[1] + a[2] * b[2], i == j ? 1.0 : 0.0, 1e-12) << i << " " << j;
        }
    }
    // Whatever the cloud's frame, a point sits as far from the lattice.
    std::vector<Point> moved;
    for (const Point& p : points) moved.push_back(turned(p));
    const PointLattice movedLattice = latticeOfPoints(moved, 2.5);
    for (const Point& p : {Point{0.3, -1.1, 2.0}, Point{5.0, 5.0, -3.3}, Point{-0.9, 0.2, 0.4}}) {
        EXPECT_NEAR(latticeOffsetSquared(movedLattice, turned(p)), latticeOffsetSquared(lattice, p), 1e-9);
    }
    // Lattice points themselves are at offset 0, half-way between two at 1/4 per axis.
    const auto& a0 = lattice.axes[0];
    const Point onLattice{lattice.centre[0] + 2.5 * 3 * a0[0], lattice.centre[1] + 2.5 * 3 * a0[1],
                          lattice.centre[2] + 2.5 * 3 * a0[2]};
    EXPECT_NEAR(latticeOffsetSquared(lattice, onLattice), 0.0, 1e-12);
    const Point halfway{lattice.centre[0] + 1.25 * a0[0], lattice.centre[1] + 1.25 * a0[1],
                        lattice.centre[2] + 1.25 * a0[2]};
    EXPECT_NEAR(latticeOffsetSquared(lattice, halfway), 0.25, 1e-12);
}

TEST(LatticeSeedSelection, ChoosesTheSeedNearestTheLatticeFirstAndKeepsTheSpacing) {
    // A flat sheet of seeds at z = 0 on a unit grid centred on the origin,
    // anchors whose lattice (spacing 3) is centred at (0.4, 0, 0) along the
    // grid's axes: the seeds at x = 0.4 + 3k lie nearest, none exactly on it.
    SeedGridFixture f(15, 15, 3);
    for (int a = 0; a < 15; ++a)
        for (int b = 0; b < 15; ++b) f.addSeed(a, b, 1);
    const std::vector<Point> anchors = {{-8.6, 0, 0}, {9.4, 0, 0}, {0.4, -4, 0}, {0.4, 4, 0}, {0.4, 0, -1}, {0.4, 0, 1}};
    SelSeedByLattice(f.seeds, 3, anchors);
    ASSERT_GT(f.seeds.size(), 0);
    // The first choice lies as near the lattice as any seed of the sheet: 0.4
    // off a lattice plane in x (x = 3k), on lattice planes in y and z.
    const PointLattice lattice = latticeOfPoints(anchors, 3.0);
    float x, y, z;
    f.seeds.getSeeds()[0].getEXYZ(x, y, z);
    EXPECT_NEAR(latticeOffsetSquared(lattice, {x, y, z}), (0.4 / 3) * (0.4 / 3), 1e-12);
    EXPECT_EQ(std::fmod(std::fabs(x), 3.0f), 0.0f);
    EXPECT_EQ(std::fmod(std::fabs(y), 3.0f), 0.0f);
    EXPECT_EQ(z, 0.0f);
    // No two chosen seeds lie closer than the interval: each choice cleared
    // its connected neighbourhood of radius 3.
    for (int i = 0; i < f.seeds.size(); ++i) {
        for (int j = i + 1; j < f.seeds.size(); ++j) {
            int a1, b1, c1, a2, b2, c2;
            f.seeds.getABC(a1, b1, c1, i);
            f.seeds.getABC(a2, b2, c2, j);
            const int d2 = (a1 - a2) * (a1 - a2) + (b1 - b2) * (b1 - b2) + (c1 - c2) * (c1 - c2);
            EXPECT_GE(d2, 9) << f.abcOf(i) << " and " << f.abcOf(j);
        }
    }
    // Every seed of the sheet lies within the interval of a chosen one.
    for (int a = 0; a < 15; ++a) {
        for (int b = 0; b < 15; ++b) {
            bool covered = false;
            for (int i = 0; i < f.seeds.size() && !covered; ++i) {
                int ca, cb, cc;
                f.seeds.getABC(ca, cb, cc, i);
                covered = (ca - a) * (ca - a) + (cb - b) * (cb - b) < 9;
            }
            EXPECT_TRUE(covered) << a << " " << b;
        }
    }
}

TEST(LatticeSeedSelection, EmptyCollectionIsRefused) {
    SeedGridFixture f(5, 5, 5);
    try {
        SelSeedByLattice(f.seeds, 5, {});
        ADD_FAILURE() << "an empty collection was accepted";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.message, "seed size is too small : 0\n");
        EXPECT_EQ(e.status, -1);
    }
}
