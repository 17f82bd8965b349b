/*
 * Checks mapDistBtwSeeds, which gives seeds a list of walking distances to one another, counted in
 * steps between neighbouring surface points. Tests lay out points through SeedGridFixture, run the
 * mapping, then read the lists back with distancesOf, or go through expectFatal where the run has
 * to stop. Small hand-made layouts pin down exact lists, grid edges and failures; a random slab is
 * then compared with distances worked out independently.
 */
#include "fatal_error.h"
#include "seed_distances.h"
#include "seed_grid_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace seedtools;

namespace {

// A null list is read as an empty vector, which can't be confused with a filled one, since that
// starts with the seed count.
std::vector<float> distancesOf(const SeedGridFixture& f, int i) {
    const CountedFloats& d = f.seeds.getSeeds()[static_cast<size_t>(i)].dbtwSeed;
    return d ? *d : std::vector<float>{};
}

// The fixture is taken by non-const reference because the mapping writes into its seeds; lists
// stored before the failure can still be read afterwards.
void expectFatal(SeedGridFixture& f, const std::string& message) {
    try {
        mapDistBtwSeeds(f.seeds, f.surfaces);
        ADD_FAILURE() << "no failure, expected " << message;
    } catch (const FatalError& e) {
        EXPECT_EQ(e.message, message);
        EXPECT_EQ(e.status, 1);
    }
}

TEST(SeedDistances, SmallWalks) {
    struct Point {
        int a, b, c;
        bool seed;
    };
    struct Case {
        const char* what;
        int n[3];
        std::vector<Point> points;
        // The seed count, then the distance to each seed in the order added, itself included as 0.
        // A diagonal step counts 1.
        std::vector<std::vector<float>> expected;  // per seed
    };
    const Case cases[] = {
        {"one seed: no search", {3, 3, 3}, {{1, 1, 1, true}}, {{1, 0}}},
        {"diagonal neighbours", {4, 4, 4}, {{1, 1, 1, true}, {2, 2, 2, true}}, {{2, 0, 1}, {2, 1, 0}}},
        // With nz = 3, (0, 0, 3) would have the key of (0, 1, 0); the real
        // walk from (0, 0, 2) needs the detour through (0, 1, 1).
        {"no wrap at the grid edge",
         {2, 2, 3},
         {{0, 0, 2, true}, {0, 1, 1, false}, {0, 1, 0, true}},
         {{2, 0, 2}, {2, 2, 0}}},
    };
    for (const Case& k : cases) {
        SeedGridFixture f(k.n[0], k.n[1], k.n[2]);
        for (const Point& p : k.points) p.seed ? f.addSeed(p.a, p.b, p.c) : f.addSurf(p.a, p.b, p.c);
        mapDistBtwSeeds(f.seeds, f.surfaces);
        for (int i = 0; i < f.seeds.size(); ++i) EXPECT_EQ(distancesOf(f, i), k.expected[static_cast<size_t>(i)]) << k.what;
    }
}

TEST(SeedDistances, APathThatLeavesTheSurfaceStopsTheRun) {
    SeedGridFixture f(6, 3, 3);
    f.addSeed(1, 1, 1);
    f.addSurf(2, 1, 1);
    f.addSeed(4, 1, 1);  // (3, 1, 1) is no surface point
    expectFatal(f, "ERROR: the pocket surface is segmentated!\n\n");
}

TEST(SeedDistances, ASeedOffTheSurfaceCanLeaveButNotBeReached) {
    // The surface handed over lacks the first seed's point: that seed's walk
    // steps off it, the second seed's walk never reaches it.
    SeedGridFixture f(6, 3, 3);
    f.addSeed(1, 1, 1);
    f.addSurf(2, 1, 1);
    f.addSeed(3, 1, 1);
    // Skipping one entry drops (1, 1, 1), which was added first.
    SurfList rest(f.surfaces.getSurfs().begin() + 1, f.surfaces.getSurfs().end());
    f.surfaces.setSurfs(rest);
    expectFatal(f, "ERROR: the pocket surface is segmentated!\n\n");
    // The walk goes (1, 1, 1), (2, 1, 1), (3, 1, 1), so 2 steps; this list is stored before the
    // second seed's walk fails.
    EXPECT_EQ(distancesOf(f, 0), (std::vector<float>{2, 0, 2}));
    EXPECT_TRUE(distancesOf(f, 1).empty());
}

TEST(SeedDistances, SurfaceOnAnotherGridStopsTheRun) {
    for (int p = 0; p < 9; ++p) {
        SeedGridFixture f(5, 5, 5);
        f.addSeed(2, 2, 2);
        float v[9] = {5, 5, 5, 1, 1, 1, 0, 0, 0};
        // One number differs per pass, so a mismatch in any single one must be noticed: p = 0
        // gives 6 x 5 x 5 points, p = 3 an x spacing of 2.
        v[p] += 1;
        f.surfaces.geometry = {{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2])}, {v[3], v[4], v[5]}, {v[6], v[7], v[8]}};
        expectFatal(f, "Surface grid parameters are matched with Seed grid parameters! \n");
    }
}

TEST(SeedDistances, EqualShortestWalksAlongARandomSurface) {
    // A slab with holes; its largest 26-connected piece carries the seeds.
    // Reference: all-pairs shortest paths by repeated relaxation.
    const int nx = 9, ny = 8, nz = 3;
    std::mt19937 random(7);
    // The standard leaves this distribution's algorithm open, so the slab may differ between
    // libraries; the checks on seed count and detour confirm that it is still a useful one.
    std::bernoulli_distribution onSurface(0.55);
    std::vector<std::vector<int>> points;
    for (int a = 0; a < nx; ++a)
        for (int b = 0; b < ny; ++b)
            for (int c = 0; c < nz; ++c)
                if (onSurface(random)) points.push_back({a, b, c});
    const int n = static_cast<int>(points.size());
    // Exceeds any real walk, as the slab has at most 216 points, yet far + far still fits an int
    // in the relaxation.
    const int far = 1 << 20;
    std::vector<std::vector<int>> d(static_cast<size_t>(n), std::vector<int>(static_cast<size_t>(n), far));
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < n; ++k) {
            int cheb = 0;
            for (int axis = 0; axis < 3; ++axis) cheb = std::max(cheb, std::abs(points[i][axis] - points[k][axis]));
            if (cheb <= 1) d[i][k] = cheb;
        }
    }
    // The intermediate point m must be the outermost loop: after pass m, d holds the shortest
    // walks that pass only through points 0 to m.
    for (int m = 0; m < n; ++m)
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < n; ++k) d[i][k] = std::min(d[i][k], d[i][m] + d[m][k]);
    int root = 0;
    auto pieceSize = [&](int i) { return std::count_if(d[i].begin(), d[i].end(), [&](int v) { return v < far; }); };
    for (int i = 1; i < n; ++i)
        if (pieceSize(i) > pieceSize(root)) root = i;

    SeedGridFixture f(nx, ny, nz);
    std::vector<int> seedPoint;  // reference index of each seed
    std::bernoulli_distribution carriesSeed(0.4);
    for (int i = 0; i < n; ++i) {
        const std::vector<int>& p = points[static_cast<size_t>(i)];
        // Seeds stay within root's piece, since one elsewhere could not be reached and would stop
        // the run. Points of other pieces still join the surface, without seeds.
        if (d[root][i] < far && carriesSeed(random)) {
            f.addSeed(p[0], p[1], p[2]);
            seedPoint.push_back(i);
        } else {
            f.addSurf(p[0], p[1], p[2]);
        }
    }
    ASSERT_GT(seedPoint.size(), 10u);
    mapDistBtwSeeds(f.seeds, f.surfaces);

    bool detour = false;
    for (size_t s = 0; s < seedPoint.size(); ++s) {
        std::vector<float> expected{static_cast<float>(seedPoint.size())};
        for (size_t t = 0; t < seedPoint.size(); ++t) {
            const int ref = d[seedPoint[s]][seedPoint[t]];
            expected.push_back(static_cast<float>(ref));
            int cheb = 0;
            for (int axis = 0; axis < 3; ++axis)
                cheb = std::max(cheb, std::abs(points[seedPoint[s]][axis] - points[seedPoint[t]][axis]));
            // On a surface without holes the walk equals the largest axis difference, so a longer
            // one proves a detour.
            detour = detour || ref > cheb;
        }
        EXPECT_EQ(distancesOf(f, static_cast<int>(s)), expected) << "seed " << s;
    }
    EXPECT_TRUE(detour) << "the holes should force some walk off the straight line";
}

}  // namespace
