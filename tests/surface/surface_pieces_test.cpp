#include "surface_pieces.h"

#include "fatal_error.h"
#include "grid/cout_capture.h"
#include "seed_distances.h"
#include "seed_grid_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace seedtools;

namespace {

struct Point {
    int a, b, c;
    bool seed;
};

// Grid indices of the seeds in list order, and for each seed whether its
// surface point names it by its position.
std::vector<std::string> seedsOf(const SeedGridFixture& f) {
    std::vector<std::string> out;
    for (int i = 0; i < f.seeds.size(); ++i) out.push_back(f.abcOf(i));
    return out;
}

void expectLinksAgree(SeedGridFixture& f) {
    for (int i = 0; i < f.seeds.size(); ++i) {
        int a, b, c;
        f.seeds.getABC(a, b, c, i);
        EXPECT_EQ(f.surfaces.getSurf(a, b, c)->getSeedIndex(), i) << f.abcOf(i);
        EXPECT_EQ(f.seeds.getSeedIndex(a, b, c), i) << f.abcOf(i);
    }
}

}  // namespace

TEST(SurfacePieces, JoinsThroughAll26NeighboursAndNumbersByFirstPoint) {
    SeedGridFixture f(8, 8, 8);
    // A corner step joins; two steps apart on an axis does not.
    const std::vector<Point> points = {
        {5, 5, 5, false}, {1, 1, 1, false}, {2, 2, 2, false}, {3, 3, 3, false}, {5, 5, 7, false}, {6, 6, 4, false},
    };
    for (const Point& p : points) f.addSurf(p.a, p.b, p.c);
    EXPECT_EQ(surfacePieces(f.surfaces), (std::vector<int>{0, 1, 1, 1, 2, 0}));
}

TEST(SurfacePieces, KeepsTheSeedsOfThePieceWithMostSeedsInTheirOrder) {
    SeedGridFixture f(12, 6, 6);
    // Piece A (x 1..3) carries three seeds; piece B (x 6..10) has more points
    // but two seeds. Seeds of the two pieces alternate in the list.
    const std::vector<Point> points = {
        {1, 2, 2, true},  {6, 2, 2, true},  {2, 2, 2, true},  {7, 2, 2, false}, {8, 2, 2, false},
        {9, 2, 2, false}, {10, 2, 2, true}, {3, 2, 2, true},  {3, 3, 3, false},
    };
    for (const Point& p : points) p.seed ? f.addSeed(p.a, p.b, p.c) : f.addSurf(p.a, p.b, p.c);
    // The walk between the pieces would stop the run.
    SeedGridFixture whole(12, 6, 6);
    for (const Point& p : points) p.seed ? whole.addSeed(p.a, p.b, p.c) : whole.addSurf(p.a, p.b, p.c);
    try {
        mapDistBtwSeeds(whole.seeds, whole.surfaces);
        ADD_FAILURE() << "the walk joined separate pieces";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.message, "ERROR: the pocket surface is segmentated!\n\n");
    }

    int dropped = 0;
    std::string said, warned;
    {
        CoutCapture capture;
        CoutCapture warning(std::cerr);
        dropped = keepSeedsOnMainPiece(f.seeds, f.surfaces);
        said = capture.text();
        warned = warning.text();
    }
    EXPECT_EQ(dropped, 2);
    EXPECT_EQ(said, "DROP 2 OF 5 SEEDS: not on the surface piece that holds most seeds\n");
    EXPECT_EQ(warned,
              "Warning: the seeds lie on 2 separate pieces of the surface; only the piece with most seeds is "
              "described (3 seeds, 4 surface points). Dropped:\n"
              "  2 seeds, 5 surface points, grid box 6..10 2..2 2..2\n");
    EXPECT_EQ(seedsOf(f), (std::vector<std::string>{"1 2 2", "2 2 2", "3 2 2"}));
    expectLinksAgree(f);
    EXPECT_EQ(f.surfaces.getSurf(6, 2, 2)->getSeedIndex(), -1);
    EXPECT_EQ(f.surfaces.getSurf(10, 2, 2)->getSeedIndex(), -1);
    EXPECT_EQ(f.surfaces.size(), 9);  // the surface itself is left whole

    mapDistBtwSeeds(f.seeds, f.surfaces);
    const CountedFloats& first = f.seeds.getSeeds()[0].dbtwSeed;
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, (std::vector<float>{3, 0, 1, 2}));
}

TEST(SurfacePieces, OnATieThePieceOfTheEarliestSeedWins) {
    // The earliest seed's piece wins whichever piece reaches the count first.
    const std::vector<std::vector<Point>> orders = {
        {{7, 2, 2, true}, {1, 2, 2, true}, {8, 2, 2, true}, {2, 2, 2, true}},
        {{7, 2, 2, true}, {1, 2, 2, true}, {2, 2, 2, true}, {8, 2, 2, true}},
    };
    for (const auto& order : orders) {
        SeedGridFixture f(10, 5, 5);
        for (const Point& p : order) f.addSeed(p.a, p.b, p.c);
        CoutCapture capture;
        EXPECT_EQ(keepSeedsOnMainPiece(f.seeds, f.surfaces), 2);
        std::vector<std::string> kept;
        for (const Point& p : order) {
            if (p.a > 5) kept.push_back(std::to_string(p.a) + " 2 2");
        }
        EXPECT_EQ(seedsOf(f), kept);
        expectLinksAgree(f);
    }
}

TEST(SurfacePieces, AConnectedSurfaceKeepsEverySeedSilently) {
    SeedGridFixture f(8, 8, 8);
    // A diagonal chain with a branch: one piece.
    const std::vector<Point> points = {
        {1, 1, 1, true}, {2, 2, 2, false}, {3, 3, 3, true}, {4, 3, 3, true}, {3, 4, 2, false}, {3, 5, 1, true},
    };
    for (const Point& p : points) p.seed ? f.addSeed(p.a, p.b, p.c) : f.addSurf(p.a, p.b, p.c);
    const std::vector<std::string> before = seedsOf(f);
    CoutCapture capture;
    EXPECT_EQ(keepSeedsOnMainPiece(f.seeds, f.surfaces), 0);
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(seedsOf(f), before);
    expectLinksAgree(f);

    SeedGridFixture empty(4, 4, 4);
    empty.addSurf(1, 1, 1);
    EXPECT_EQ(keepSeedsOnMainPiece(empty.seeds, empty.surfaces), 0);
    EXPECT_EQ(empty.seeds.size(), 0);
}
