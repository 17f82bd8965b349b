#include "buriedness.h"
#include "pocket_finder.h"

#include "apbs2dx.h"
#include "seed_vec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace seedtools;

namespace {

// A molecule drawn on a 0.5 A grid: interior where `inside` holds. Built
// through the surface builder's own path, as the program builds it.
struct DrawnMolecule {
    SeedVec seeds;
    SurfVec surfaces;
    VolumeDX solvent;
};

void draw(DrawnMolecule& m, int n, const std::function<bool(double, double, double)>& inside) {
    VolumeDX grid;
    grid.setGeometry({{n, n, n}, {0.5f, 0.5f, 0.5f}, {0.0f, 0.0f, 0.0f}});
    std::shared_ptr<double[]> values(new double[static_cast<std::size_t>(n) * n * n]);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            for (int k = 0; k < n; ++k) {
                float x, y, z;
                grid.geometry.worldPosition(i, j, k, x, y, z);
                // The builder's interior mask: 1 inside, 0 in the solvent.
                values[static_cast<std::size_t>((i * n + j) * n + k)] = inside(x, y, z) ? 1.0 : 0.0;
            }
        }
    }
    grid.setGrid(values);
    Apbs2DX builder;
    builder.setSeedVec(&m.seeds);
    builder.setSurfVec(&m.surfaces);
    builder.accDX = grid;
    builder.calSurf(1);
    builder.calSurfFilled();
    m.solvent = builder.getSurfFilled();
}

bool inBall(double x, double y, double z, double cx, double cy, double cz, double r) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) + (z - cz) * (z - cz) <= r * r;
}

}  // namespace

TEST(SkyRays, DirectionsAreUnitVectorsSpreadOverBothHemispheres) {
    const auto dirs = SkyRays::spreadDirections(30);
    ASSERT_EQ(dirs.size(), 30u);
    double sum[3] = {0, 0, 0};
    for (const auto& d : dirs) {
        EXPECT_NEAR(d[0] * d[0] + d[1] * d[1] + d[2] * d[2], 1.0, 1e-12);
        for (int a = 0; a < 3; ++a) sum[a] += d[static_cast<std::size_t>(a)];
    }
    // Evenly spread: the mean direction is near zero.
    for (double s : sum) EXPECT_LT(std::fabs(s) / 30.0, 0.05);
}

TEST(SkyRays, FlatFaceHidesHalfTheSkyAndAHoleHidesMost) {
    DrawnMolecule slab;
    // Interior below z = 0 across the whole box.
    draw(slab, 61, [](double, double, double z) { return z < 0.0; });
    const SkyRays rays(slab.solvent, 30, 10.0f);
    // A point 1 A above the middle of the face: only rays pointing down can
    // meet the slab (15 of 30 by the spiral's symmetry), and the flattest of
    // them fall less than 1 A within the reach.
    const double face = rays.buriedness(30, 30, 32);
    EXPECT_LE(face, 0.5);
    EXPECT_GE(face, 0.4);
    // Above the reach nothing is met.
    EXPECT_DOUBLE_EQ(rays.buriedness(30, 30, 55), 0.0);

    DrawnMolecule block;
    // A block with a narrow hole drilled down its axis from the top face.
    draw(block, 61, [](double x, double y, double z) { return z < 5.0 && !(x * x + y * y < 4.0 && z > -5.0); });
    const SkyRays blockRays(block.solvent, 30, 10.0f);
    EXPECT_GT(blockRays.buriedness(30, 30, 30), 0.9);
}

TEST(PocketFinder, ConvexMoleculeHasNoPocket) {
    DrawnMolecule ball;
    draw(ball, 61, [](double x, double y, double z) { return inBall(x, y, z, 0, 0, 0, 9.0); });
    ASSERT_GT(ball.surfaces.size(), 0);
    EXPECT_TRUE(findPockets(ball.solvent, ball.surfaces, PocketFinderSettings(), 1).empty());
}

TEST(PocketFinder, FindsTheCleftOfABallBestFirstWithItsSizeAndLining) {
    DrawnMolecule cleft;
    // A ball of 10 A with a spherical pocket of 3.5 A radius dug into its
    // side at x = 8, and a shallow dimple at -x that is no pocket.
    draw(cleft, 71, [](double x, double y, double z) {
        return inBall(x, y, z, 0, 0, 0, 10.0) && !inBall(x, y, z, 8.0, 0, 0, 3.5) &&
               !inBall(x, y, z, -11.0, 0, 0, 2.0);
    });
    const std::vector<FoundPocket> pockets = findPockets(cleft.solvent, cleft.surfaces, PocketFinderSettings(), 1);
    ASSERT_EQ(pockets.size(), 1u);
    const FoundPocket& p = pockets[0];
    // The pocket's centre lies in the dug sphere, inside the ball's outline.
    EXPECT_NEAR(p.centre[1], 0.0, 0.5);
    EXPECT_NEAR(p.centre[2], 0.0, 0.5);
    EXPECT_GT(p.centre[0], 5.5);
    EXPECT_LT(p.centre[0], 9.5);
    // Its probes fill part of the dug sphere: at most its volume (180 A^3).
    EXPECT_GT(p.volumeA3, 20.0);
    EXPECT_LE(p.volumeA3, 4.0 / 3.0 * M_PI * 3.5 * 3.5 * 3.5);
    EXPECT_EQ(p.volumeA3, static_cast<double>(p.probes.size()));  // 1 A lattice
    EXPECT_DOUBLE_EQ(p.score, pocketScore(p.buriedness, 0.7, 1.0));
    // Every lining point lies within reach of the dug sphere's wall.
    ASSERT_GE(static_cast<int>(p.surfacePoints.size()), 30);
    for (int s : p.surfacePoints) {
        const Surf& point = *cleft.surfaces.getSurf(s);
        EXPECT_TRUE(inBall(point.x, point.y, point.z, 8.0, 0, 0, 3.5 + 2.5)) << point.x << " " << point.y;
    }
}

TEST(PocketFinder, SameResultAtEveryThreadCountAndMinPointsDrops) {
    DrawnMolecule two;
    // Two pockets of different sizes in one ball: the larger scores first.
    draw(two, 71, [](double x, double y, double z) {
        return inBall(x, y, z, 0, 0, 0, 10.0) && !inBall(x, y, z, 8.0, 0, 0, 4.0) &&
               !inBall(x, y, z, -8.0, 0, 0, 3.0);
    });
    PocketFinderSettings settings;
    const auto one = findPockets(two.solvent, two.surfaces, settings, 1);
    const auto three = findPockets(two.solvent, two.surfaces, settings, 3);
    ASSERT_EQ(one.size(), 2u);
    ASSERT_EQ(three.size(), 2u);
    EXPECT_GT(one[0].centre[0], 0.0);
    EXPECT_LT(one[1].centre[0], 0.0);
    EXPECT_GT(one[0].score, one[1].score);
    for (std::size_t i = 0; i < one.size(); ++i) {
        EXPECT_EQ(one[i].score, three[i].score);
        EXPECT_EQ(one[i].surfacePoints, three[i].surfacePoints);
        EXPECT_EQ(one[i].buriedness, three[i].buriedness);
    }
    settings.minPoints = static_cast<int>(one[1].surfacePoints.size()) + 1;
    const auto fewer = findPockets(two.solvent, two.surfaces, settings, 1);
    ASSERT_EQ(fewer.size(), 1u);
    EXPECT_EQ(fewer[0].surfacePoints, one[0].surfacePoints);
}
