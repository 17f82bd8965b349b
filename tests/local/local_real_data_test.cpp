// Local descriptors around seeds of the FKBP12 pocket (examples/), on the real
// accessibility and potential maps at 0.5 A with the default radius of 6 A.
#include "example_surface.h"
#include "fatal_error.h"
#include "grid/cout_capture.h"
#include "local_scene.h"
#include "parallel_loop.h"
#include "process_local.h"
#include "zernike_descriptor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace seedtools;

namespace {

// Order 15 gives 72 invariants: n / 2 + 1 in whole numbers, summed over n = 0 to 15. The counts
// 144 and 148 and the offset 72 used below follow from it.
constexpr int kOrder = 15;
constexpr float kRadius = 6.0f;

// Every 60th seed of the pocket map, on the shape and potential-sign grids.
struct Pocket : ExampleSurface {
    VolumeDX shape;
    VolumeDX potential;

    Pocket() : ExampleSurface(kWithPotential) {
        const SeedList all = seeds.getSeeds();
        SeedList chosen;
        // Keeps seeds 0, 60, 120 and so on, so the more than 50 seeds asserted below need at least
        // 3001 in the full map.
        for (std::size_t i = 0; i < all.size(); i += 60) chosen.push_back(all[i]);
        seeds.setSeeds(chosen);
        shape = surfaces.getSurfsDX(0);
        potential = surfaces.getSurfsDX(3);
    }
};

// Built on the first call and then shared by the tests, hence const; each test gives ProcessLocal
// its own copy of the seeds.
const Pocket& pocket() {
    static const Pocket built;
    return built;
}

using Voxel = std::array<int, 3>;

// The region by its definition, without a stack: a qualifying voxel belongs
// to it when it lies in the 19-neighbourhood of a voxel that has more than 6
// qualifying voxels there and is the start voxel or itself in the region.
// Grown to its fixed point by repeated sweeps.
std::vector<double> referenceCube(const ProcessLocal& local, const VolumeDX& grid, std::array<float, 3> g) {
    const int r = local.getGridRad();
    const int W = 2 * r + 1;
    const int* n = grid.geometry.counts;
    Voxel start;
    for (int axis = 0; axis < 3; ++axis) {
        // Rounds half up, then clamps to the grid: 7.5 becomes 8, and -1.2 becomes -1 and then 0.
        start[axis] = std::min(std::max(static_cast<int>(std::floor(g[axis] + 0.5)), 0), n[axis] - 1);
    }
    const auto qualifies = [&](const Voxel& q) {
        // The range test has to come first, since it keeps the index on the next line inside the
        // array.
        return ProcessLocal::CHECK_RANGE(q[0], q[1], q[2], n[0], n[1], n[2]) &&
               grid.getGrid()[(q[0] * n[1] + q[1]) * n[2] + q[2]] != 0.0 &&
               local.IN_RANGE(g[0], g[1], g[2], q[0], q[1], q[2]);
    };
    const auto neighbours = [](const Voxel& p) {
        std::vector<Voxel> out;
        for (int i = -1; i <= 1; ++i) {
            for (int j = -1; j <= 1; ++j) {
                for (int k = -1; k <= 1; ++k) {
                    // Drops the 8 corners of the 3x3x3 block, which leaves 19 voxels with p itself
                    // among them.
                    if (std::abs(i) + std::abs(j) + std::abs(k) < 3) out.push_back({p[0] + i, p[1] + j, p[2] + k});
                }
            }
        }
        return out;
    };
    std::set<Voxel> region;
    for (bool grown = true; grown;) {
        grown = false;
        std::vector<Voxel> sources(region.begin(), region.end());
        // The start voxel is a source even when its own value is zero, so growth can begin beside
        // the surface. Voxels added during a sweep become sources in the next one.
        sources.push_back(start);
        for (const Voxel& p : sources) {
            int qualifying = 0;
            for (const Voxel& q : neighbours(p)) qualifying += qualifies(q);
            if (qualifying <= 6) continue;
            for (const Voxel& q : neighbours(p)) {
                // Only a voxel that is new to the set asks for another sweep. The set can't
                // outgrow the qualifying voxels, so the loop ends.
                if (qualifies(q) && region.insert(q).second) grown = true;
            }
        }
    }
    std::vector<double> cube(static_cast<std::size_t>(W) * W * W, 0.0);
    // A qualifying voxel is less than r steps from g, and rounding moves the start by at most half
    // a step, so each local coordinate stays within 0 to 2r.
    for (const Voxel& q : region) cube[cubeIndex(start, r, q[0], q[1], q[2])] = grid.getGrid()[(q[0] * n[1] + q[1]) * n[2] + q[2]];
    return cube;
}

}  // namespace

TEST(LocalRealData, CubesMatchTheRegionByDefinitionAndShapeRecordsDescribeThem) {
    const Pocket& p = pocket();
    SeedVec seeds = p.seeds;
    ASSERT_GT(seeds.size(), 50);
    CoutCapture out;
    const ProcessLocal shape(0, seeds, p.shape, kOrder, kRadius);
    const ProcessLocal potential(3, seeds, p.potential, kOrder, kRadius);
    // 6 A / 0.5 A = 12, plus one. The edge length 27 = 2 * 13 + 1 passed to ComputeLocal below
    // depends on this.
    ASSERT_EQ(shape.getGridRad(), 13);

    ZernikeDescriptor descriptor;
    descriptor.Init(kOrder);
    int nanExpected = 0, nonEmpty = 0;
    for (int i = 0; i < seeds.size(); i += 5) {
        const float* g = &shape.getSeedGridPos()[3 * static_cast<std::size_t>(i)];
        std::vector<double> cube;
        shape.GenLocalVoxels(g[0], g[1], g[2], cube);
        std::vector<double> expected = referenceCube(shape, p.shape, {g[0], g[1], g[2]});
        // Exact equality is right for doubles here, because the cube holds copied grid values and
        // nothing computed.
        ASSERT_EQ(cube, expected) << "shape cube of seed " << i;
        potential.GenLocalVoxels(g[0], g[1], g[2], cube);
        ASSERT_EQ(cube, referenceCube(potential, p.potential, {g[0], g[1], g[2]})) << "potential cube of seed " << i;

        descriptor.ComputeLocal(expected.data(), 27);
        std::vector<float> saved;
        descriptor.SaveInvariants(saved);
        for (float& v : saved) {
            // The record is expected to hold 0 where the descriptor yields NaN. A NaN left in
            // place would also fail the comparison, as it never equals itself.
            if (std::isnan(v)) {
                v = 0.0f;
                ++nanExpected;
            }
        }
        const std::vector<float>& record = shape.getLocalInvs()[static_cast<std::size_t>(i)];
        EXPECT_EQ(std::vector<float>(record.begin() + 3, record.end()), saved) << "seed " << i;
        // Counts sampled seeds with a non-zero value, since empty cubes on both sides would agree
        // without proving anything.
        nonEmpty += saved[1] != 0.0f;
    }
    EXPECT_GT(nonEmpty, 0);
    if (nanExpected == 0) {
        EXPECT_EQ(out.text().find("nan"), std::string::npos);
    }
}

// Each run gets its own copy of the seeds, so the values read from slot 2 can't be left over from
// the other run.
TEST(LocalRealData, PotentialRecordsOnTwoThreadsEqualThoseOnOne) {
    const Pocket& p = pocket();
    SeedVec one = p.seeds;
    const ProcessLocal serial(3, one, p.potential, kOrder, kRadius, 1);
    std::vector<double> serialMean;
    for (const Seed& s : one.getSeeds()) serialMean.push_back(s.getPro(2));

    SeedVec two = p.seeds;
    const ProcessLocal threaded(3, two, p.potential, kOrder, kRadius, 2);
    std::vector<double> threadedMean;
    for (const Seed& s : two.getSeeds()) threadedMean.push_back(s.getPro(2));

    EXPECT_EQ(threaded.getLocalInvs(), serial.getLocalInvs());
    EXPECT_EQ(threadedMean, serialMean);

    int bothSides = 0;
    for (std::size_t i = 0; i < serial.getLocalInvs().size(); ++i) {
        const std::vector<float>& record = serial.getLocalInvs()[i];
        // Three leading entries, the count 144 at index 3, then two blocks of 72 values starting
        // at indices 4 and 76.
        ASSERT_EQ(record.size(), 148u);
        ASSERT_EQ(record[3], 144.0f);
        for (float v : record) ASSERT_TRUE(std::isfinite(v));
        EXPECT_GE(serialMean[i], -1.0);
        EXPECT_LE(serialMean[i], 1.0);
        // Looks at the second value of each block, indices 5 and 77, to find records in which both
        // blocks are filled.
        bothSides += record[4 + 1] != 0.0f && record[4 + 72 + 1] != 0.0f;
    }
    EXPECT_GT(bothSides, 0);
}

TEST(LocalRealData, WindowsOfTheSeedsBoxInOneLoopGiveTheRecordsOfWholeGrids) {
    const Pocket& p = pocket();
    // The eight seeds nearest the grid's centre: their box is a small part
    // of the grid, away from its borders on every axis.
    SeedList all = p.seeds.getSeeds();
    SeedList near;
    // Squared distance in grid steps from the middle point; the root isn't needed, as only the
    // order counts.
    const auto offCentre = [&](const Seed& seed) {
        int a, b, c;
        seed.getABC(a, b, c);
        const int d[3] = {a - p.shape.geometry.counts[0] / 2, b - p.shape.geometry.counts[1] / 2, c - p.shape.geometry.counts[2] / 2};
        return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    };
    std::stable_sort(all.begin(), all.end(),
                     [&](const Seed& one, const Seed& other) { return offCentre(one) < offCentre(other); });
    near.assign(all.begin(), all.begin() + 8);
    SeedVec wholeSeeds = p.seeds;
    wholeSeeds.setSeeds(near);
    // Copied before any descriptor is computed, so its slot 2 values compared at the end come from
    // the windows alone.
    SeedVec windowSeeds = wholeSeeds;

    CoutCapture out;
    const ProcessLocal shapeOnGrid(0, wholeSeeds, p.shape, kOrder, kRadius);
    const ProcessLocal potentialOnGrid(3, wholeSeeds, p.potential, kOrder, kRadius);

    const GridBox box = descriptorBox(windowSeeds, kRadius);
    ASSERT_LT(box.size() * 2, static_cast<std::size_t>(p.shape.size()));
    // With a lower corner above 0 on each axis, window and grid coordinates differ everywhere, so
    // mixing them up would show.
    for (int a = 0; a < 3; ++a) ASSERT_GT(box.lo()[a], 0) << "axis " << a;
    // The window holds the grid's values over the box.
    const std::shared_ptr<double[]> potentialWindow = p.surfaces.windowValues(3, box);
    const int* n = p.potential.geometry.counts;
    for (long long x = box.lo()[0]; x <= box.hi()[0]; ++x)
        for (long long y = box.lo()[1]; y <= box.hi()[1]; ++y)
            for (long long z = box.lo()[2]; z <= box.hi()[2]; ++z) {
                ASSERT_EQ(potentialWindow[box.cell({x, y, z})], p.potential.getGrid()[(x * n[1] + y) * n[2] + z]);
            }

    ZernikeDescriptor descriptor;
    descriptor.Init(kOrder);
    // A deque builds its elements in place and leaves them there when it grows, so ProcessLocal
    // needs no copy or move.
    std::deque<ProcessLocal> locals;
    locals.emplace_back(0, windowSeeds, PropertyWindow{box, p.surfaces.windowValues(0, box)}, descriptor, kRadius);
    locals.emplace_back(3, windowSeeds, PropertyWindow{box, potentialWindow}, descriptor, kRadius);
    const int count = windowSeeds.size();
    // One loop covers both slots: with 8 seeds, item 11 is seed 3 of the second object. finish
    // follows only after the whole loop, one object at a time.
    runParallelLoop(2 * count, 3, [&](int item, int) { locals[static_cast<std::size_t>(item / count)].describe(item % count); });
    for (ProcessLocal& local : locals) local.finish(windowSeeds);

    EXPECT_EQ(locals[0].getLocalInvs(), shapeOnGrid.getLocalInvs());
    EXPECT_EQ(locals[1].getLocalInvs(), potentialOnGrid.getLocalInvs());
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(windowSeeds.getSeeds()[static_cast<std::size_t>(i)].getPro(2),
                  wholeSeeds.getSeeds()[static_cast<std::size_t>(i)].getPro(2))
            << "mean potential of seed " << i;
    }

    // A window one point short of the box is refused.
    const GridBox shorter({box.lo()[0] + 1, box.lo()[1], box.lo()[2]}, box.hi());
    try {
        ProcessLocal refused(0, windowSeeds, PropertyWindow{shorter, p.surfaces.windowValues(0, shorter)}, descriptor,
                             kRadius);
        ADD_FAILURE() << "a window that misses part of a cube was accepted";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.message, "property window of slot 0 does not hold the local cubes of the seeds\n");
    }
}
