/*
 * Checks how ProcessLocal cuts the cube of grid values around a position, using small drawn grids
 * whose connected region is known beforehand. The first tests fix the cube's half width in grid
 * steps and the radii that are refused, and the later ones the border rules and the region
 * growing. Extractor wraps a ProcessLocal without seeds and returns the cube for a position.
 * Expected cubes are filled through cubeIndex from the same rounded and clamped start voxel, then
 * compared value by value.
 */
#include "fatal_error.h"
#include "local_scene.h"
#include "process_local.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

using namespace seedtools;

namespace {

// An object with no seeds: it only holds the grid and the radius, so its
// cube building can be tried on any position.
struct Extractor {
    // Has to be declared before local, whose constructor receives it: members are initialised in
    // declaration order.
    SeedVec noSeeds;
    ProcessLocal local;

    Extractor(const VolumeDX& grid, float radius) : local(0, noSeeds, grid, 1, radius) {}

    std::vector<double> cube(std::array<float, 3> g) const {
        // Starts with a stale entry, so a cube that was appended to the vector instead of
        // replacing its contents would have the wrong size.
        std::vector<double> out = {42.0};
        local.GenLocalVoxels(g[0], g[1], g[2], out);
        return out;
    }
};

// Value of a sheet voxel: non-zero and different at every position, so a
// value copied to the wrong place shows.
double sheetValue(int x, int y, int z) { return 1.0 + 0.01 * x + 0.001 * y + 0.0001 * z; }

}  // namespace

TEST(DescriptorRadius, RadiusInGridStepsIsTheIntegerPartOfTheLargestQuotientPlusOne) {
    struct Case {
        float radius;
        std::array<float, 3> spacing;
        int steps;
    };
    // 6 / 0.5 = 12 gives 13 steps, and 5.9 / 1 is cut to 5 and gives 6. The last case depends on
    // precision: 0.4f lies slightly above 0.4, so the quotient is 15 in single precision but just
    // under 15 in double, which would give 15 steps instead of 16.
    const Case cases[] = {
        {6.0f, {0.5f, 0.5f, 0.5f}, 13},
        {6.0f, {1.0f, 1.0f, 1.0f}, 7},
        {0.0f, {0.5f, 0.5f, 0.5f}, 1},
        {5.9f, {1.0f, 1.0f, 1.0f}, 6},
        // the finest axis decides
        {6.0f, {1.0f, 0.5f, 1.0f}, 13},
        {6.0f, {1.0f, 1.0f, 0.4f}, 16},
    };
    for (const Case& c : cases) {
        VolumeDX grid = makeGrid(3, [](int, int, int) { return 0.0; });
        // Changes only the spacing; the counts must stay 3 x 3 x 3 to match the values already
        // set.
        grid.setGeometry({{3, 3, 3}, {c.spacing[0], c.spacing[1], c.spacing[2]}, {0, 0, 0}});
        SeedVec noSeeds;
        const ProcessLocal local(0, noSeeds, grid, 1, c.radius);
        EXPECT_EQ(local.getGridRad(), c.steps) << c.radius << " A at " << c.spacing[0] << " " << c.spacing[1] << " "
                                               << c.spacing[2];
        const int W = 2 * c.steps + 1;
        // The cube has its full W^3 size although the grid has 3 points per axis and holds only
        // zeros: 13 steps give 27^3 = 19683 values.
        EXPECT_EQ(Extractor(grid, c.radius).cube({1, 1, 1}).size(), static_cast<std::size_t>(W * W * W));
    }
}

TEST(DescriptorRadius, RefusesARadiusThatGivesNoCube) {
    struct Case {
        float radius;
        float spacing;
    };
    // In turn: an infinite quotient, a negative number of steps (-5 + 1 = -4), a cube of about
    // 8e18 values, and a radius that is not a number.
    const Case cases[] = {{6.0f, 0.0f}, {-5.0f, 1.0f}, {1.0e6f, 1.0f}, {NAN, 1.0f}};
    for (const Case& c : cases) {
        VolumeDX grid = makeGrid(3, [](int, int, int) { return 1.0; });
        grid.setGeometry({{3, 3, 3}, {c.spacing, c.spacing, c.spacing}, {0, 0, 0}});
        SeedVec noSeeds;
        try {
            ProcessLocal local(0, noSeeds, grid, 1, c.radius);
            ADD_FAILURE() << "radius " << c.radius << " at spacing " << c.spacing << " accepted";
        } catch (const FatalError& e) {
            EXPECT_EQ(e.status, -1);
            EXPECT_NE(e.message.find("gives no usable local cube\n"), std::string::npos) << e.message;
        }
    }
}

TEST(LocalVoxels, RangeTestsAtTheBorders) {
    const Extractor e(makeGrid(15, [](int, int, int) { return 1.0; }), 3.0f);
    ASSERT_EQ(e.local.getGridRad(), 4);
    // exactly r steps away is outside, a hair closer is inside
    EXPECT_FALSE(e.local.IN_RANGE(7, 7, 7, 11, 7, 7));
    // The same limit on the low side: 7 - 3 = 4 steps, which is the grid radius.
    EXPECT_FALSE(e.local.IN_RANGE(7, 7, 7, 7, 7, 3));
    EXPECT_TRUE(e.local.IN_RANGE(7.01f, 7, 7, 11, 7, 7));
    EXPECT_TRUE(e.local.IN_RANGE(7, 7, 7, 7, 7, 7));

    EXPECT_TRUE(ProcessLocal::CHECK_RANGE(0, 0, 0, 15, 15, 15));
    EXPECT_TRUE(ProcessLocal::CHECK_RANGE(14, 14, 14, 15, 15, 15));
    EXPECT_FALSE(ProcessLocal::CHECK_RANGE(15, 0, 0, 15, 15, 15));
    EXPECT_FALSE(ProcessLocal::CHECK_RANGE(0, -1, 0, 15, 15, 15));

    // Layer x = 0 is NaN, x = 1 is zero and x = 2 is -1; indices 0, 9 and 26 fall into these in
    // turn. Anything that differs from zero counts as surface, NaN and negative values included.
    const Extractor nan(makeGrid(3, [](int x, int, int) { return x == 0 ? NAN : x == 1 ? 0.0 : -1.0; }), 3.0f);
    EXPECT_TRUE(nan.local.IS_SURFACE(0));
    EXPECT_FALSE(nan.local.IS_SURFACE(9));
    EXPECT_TRUE(nan.local.IS_SURFACE(26));
}

// The cube holds exactly the voxels a case names as region, with their grid
// values at their local positions, and zeros elsewhere.
TEST(LocalVoxels, RegionGrowingKeepsConnectedSheetsWithinTheRadius) {
    struct Case {
        std::string name;
        VoxelValue grid;
        std::array<float, 3> seed;  // grid position
        float radius;
        std::function<bool(int, int, int)> inRegion;  // within the radius on top of this
    };
    const auto none = [](int, int, int) { return false; };
    const auto plane7 = [](int, int, int z) { return z == 7; };
    const Case cases[] = {
        {"zero surroundings, surface far off", [](int x, int, int) { return x == 0 ? 1.0 : 0.0; }, {10, 7, 7},
         3.0f, none},
        {"one-voxel sheet through a grid point", [](int x, int y, int z) { return z == 7 ? sheetValue(x, y, z) : 0.0; },
         {7, 7, 7}, 3.0f, plane7},
        {"one-voxel sheet, seed between grid points",
         [](int x, int y, int z) { return z == 7 ? sheetValue(x, y, z) : 0.0; }, {7.4f, 6.7f, 7.2f}, 3.0f, plane7},
        {"sheet through the seed, a parallel one three steps away",
         [](int x, int y, int z) { return z == 7 || z == 10 ? sheetValue(x, y, z) : 0.0; }, {7, 7, 7}, 5.0f,
         plane7},
        {"isolated line through the seed", [](int, int y, int z) { return y == 7 && z == 7 ? 1.0 : 0.0; },
         {7, 7, 7}, 3.0f, none},
        // 6 of 19 neighbours on a two-voxel ribbon: not enough; 9 on a three-voxel one
        {"two-voxel ribbon", [](int x, int y, int z) { return z == 7 && (y == 7 || y == 8) ? sheetValue(x, y, z) : 0.0; },
         {7, 7, 7}, 3.0f, none},
        {"three-voxel ribbon",
         [](int x, int y, int z) { return z == 7 && y >= 6 && y <= 8 ? sheetValue(x, y, z) : 0.0; }, {7, 7, 7}, 3.0f,
         [](int, int y, int z) { return z == 7 && y >= 6 && y <= 8; }},
        {"radius 0 in a solid block", [](int, int, int) { return 1.0; }, {7, 7, 7}, 0.0f, none},
        {"seed off the grid, clamped to the face", [](int x, int y, int z) { return x == 0 ? sheetValue(x, y, z) : 0.0; },
         {-1.2f, 7, 7}, 4.0f, [](int x, int, int) { return x == 0; }},
        {"thick slab", [](int x, int y, int z) { return z >= 6 && z <= 8 ? sheetValue(x, y, z) : 0.0; }, {7, 7, 7.3f},
         3.0f, [](int, int, int z) { return z >= 6 && z <= 8; }},
    };
    const int n = 15;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VolumeDX grid = makeGrid(n, c.grid);
        const Extractor e(grid, c.radius);
        const int r = e.local.getGridRad();
        std::array<int, 3> start;
        for (int axis = 0; axis < 3; ++axis) {
            // The seed at -1.2 starts from x = 0, while its distances are still measured from
            // -1.2.
            start[axis] = std::min(std::max(static_cast<int>(std::floor(c.seed[axis] + 0.5)), 0), n - 1);
        }
        std::vector<double> expected(static_cast<std::size_t>((2 * r + 1) * (2 * r + 1) * (2 * r + 1)), 0.0);
        int regionSize = 0;
        for (int x = 0; x < n; ++x) {
            for (int y = 0; y < n; ++y) {
                for (int z = 0; z < n; ++z) {
                    // The limit is the radius in grid steps, not the case's radius in A: 3 A
                    // reaches all voxels nearer than 4 steps.
                    if (c.inRegion(x, y, z) && distance(c.seed, x, y, z) < r) {
                        expected[cubeIndex(start, r, x, y, z)] = c.grid(x, y, z);
                        ++regionSize;
                    }
                }
            }
        }
        // Comparing whole cubes also catches values outside the region that should be zero.
        EXPECT_EQ(e.cube(c.seed), expected) << regionSize << " voxels expected";
    }
}

TEST(LocalVoxels, AVoxelExactlyAtTheRadiusStaysOut) {
    const Extractor e(makeGrid(15, [](int x, int y, int z) { return z == 7 ? sheetValue(x, y, z) : 0.0; }), 3.0f);
    const int r = e.local.getGridRad();
    const std::vector<double> cube = e.cube({7, 7, 7});
    // With r = 4 this is x = 11, still inside the 15-point grid and on the sheet, so only the
    // distance keeps it out. Its neighbour x = 10 is kept with the value 1.1077.
    EXPECT_EQ(cube[cubeIndex({7, 7, 7}, r, 7 + r, 7, 7)], 0.0);
    EXPECT_EQ(cube[cubeIndex({7, 7, 7}, r, 7 + r - 1, 7, 7)], sheetValue(7 + r - 1, 7, 7));
    EXPECT_EQ(cube[cubeIndex({7, 7, 7}, r, 7, 7, 7)], sheetValue(7, 7, 7));
}
