/*
 * Checks the rotation-invariant shape descriptor from outside, on small synthetic voxel cubes with
 * fixed seeds. A test builds a grid, calls Init with an order, passes the raw values to
 * ComputeLocal and then reads the invariants, the scale, the centroid or the moments behind them.
 * ComputeLocal may zero voxels in the array it is given, so the helpers and several tests work on
 * copies or compare the grid before and after. The cases cover list layout, symmetry,
 * normalisation, trimming, massless grids, a refused order and use from several threads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fatal_error.h"
#include "voxel_grid.h"
#include "zernike_descriptor.h"

using namespace seedtools;

namespace {

const double kPi = 3.14159265358979323846;

// Takes the grid by value because ComputeLocal writes into the array it receives; the caller's
// grid stays whole and can be described again or compared.
std::vector<double> describe(int order, VoxelGrid grid)
{
    ZernikeDescriptor descriptor;
    descriptor.Init(order);
    descriptor.ComputeLocal(grid.values.data(), grid.D);
    return descriptor.GetInvariants();
}

// Position of invariant (n, l) in the list: n ascending, then l ascending.
int invariantIndex(int n, int l)
{
    // l has the parity of n, so l / 2 counts the smaller l of the same n. For (2, 2) this is
    // InvariantCount(1) + 1 = 2 + 1 = 3, after (0, 0), (1, 1) and (2, 0). For n = 0 it relies on
    // InvariantCount(-1) being 0.
    return ZernikeDescriptor::InvariantCount(n - 1) + l / 2;
}

using Transform = std::function<void(int D, int x, int y, int z, int& tx, int& ty, int& tz)>;

// Pushes each voxel to its target and copies the value unchanged. The transform must map the grid
// one to one onto itself: a target that is hit twice keeps the later value, and one that is missed
// stays 0.
VoxelGrid transformed(const VoxelGrid& grid, const Transform& transform)
{
    VoxelGrid result(grid.D);
    for (int z = 0; z < grid.D; ++z) {
        for (int y = 0; y < grid.D; ++y) {
            for (int x = 0; x < grid.D; ++x) {
                int tx, ty, tz;
                transform(grid.D, x, y, z, tx, ty, tz);
                result.at(tx, ty, tz) = grid.at(x, y, z);
            }
        }
    }
    return result;
}

}  // namespace

TEST(ZernikeDescriptor, InvariantCountFollowsTheOrder)
{
    // Each n contributes n / 2 + 1 invariants, rounded down. Orders 0 to 15 give 2 * (1 + ... + 8)
    // = 72, and order 20 gives 2 * (1 + ... + 10) + 11 = 121.
    const int cases[][2] = {{1, 2}, {15, 72}, {20, 121}};
    for (const auto& c : cases) {
        const int order = c[0];
        const int count = c[1];
        VoxelGrid grid = makeBlob(9, 3.5, 0.7, 1.0, 21);
        ZernikeDescriptor descriptor;
        descriptor.Init(order);
        descriptor.ComputeLocal(grid.values.data(), grid.D);
        // Starts with a stale entry, so the size check below also shows that SaveInvariants
        // replaces the content instead of appending to it.
        std::vector<float> saved = {99.0f};
        descriptor.SaveInvariants(saved);
        EXPECT_EQ(ZernikeDescriptor::InvariantCount(order), count);
        ASSERT_EQ(descriptor.GetInvariants().size(), static_cast<size_t>(count)) << "order " << order;
        ASSERT_EQ(saved.size(), static_cast<size_t>(count + 1));
        EXPECT_EQ(saved[0], static_cast<float>(count));
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(saved[i + 1], static_cast<float>(descriptor.GetInvariants()[i]));
        }
    }
}

namespace {

// The positive half of a signed cube, as the potential's split leaves it: a
// dense positive lobe on one side and scattered positive voxels elsewhere,
// the far ones beyond the cut-off sphere. Values in [1, 2).
VoxelGrid makeSplitPositive(int D, uint64_t seed)
{
    VoxelGrid grid(D);
    TestRandom random(seed);
    for (int z = 0; z < D; ++z) {
        for (int y = 0; y < D; ++y) {
            for (int x = 0; x < D; ++x) {
                const double draw = random.next();
                const double value = 1.0 + random.next();
                const bool lobe = x < D / 3 && draw < 0.8;
                const bool scattered = draw < 0.04;
                // With D = 15 the lobe fills x = 0 to 4 at a density of 0.8, and about 4 % of the
                // other voxels turn positive. The rest are negative here and are clamped to 0
                // below.
                grid.at(x, y, z) = lobe || scattered ? value : -value;
            }
        }
    }
    for (double& v : grid.values) v = std::max(v, 0.0);
    return grid;
}

int nonZeroCount(const VoxelGrid& grid)
{
    return static_cast<int>(std::count_if(grid.values.begin(), grid.values.end(), [](double v) { return v != 0.0; }));
}

}  // namespace

// Every distance of the normalisation is measured from the voxel centres that
// the centroid averages. Measured from integer indices instead, the half-voxel
// shift stays with the grid axes: weighted cubes then change their spread
// radius under a turn, and any cube that the cut-off trims changes the set of
// voxels it keeps.
TEST(ZernikeDescriptor, QuarterTurnsAndMirrorKeepTheInvariants)
{
    struct Cube {
        const char* name;
        VoxelGrid grid;
        bool trimmed;  // whether the cut-off removes voxels
    };
    const Cube cubes[] = {
        {"equal values", makeBlob(15, 5.5, 0.55, 0.0, 4), false},
        {"values in [1, 2)", makeBlob(15, 5.5, 0.55, 1.0, 5), false},
        {"positive half of a signed cube", makeSplitPositive(15, 6), true},
        {"positive half, other draw", makeSplitPositive(15, 7), true},
    };
    // Indices reflect as D - 1 - i, which takes voxel centre i + 0.5 to D - (i + 0.5). For D = 15,
    // index 0 with centre 0.5 goes to index 14 with centre 14.5, so the cube turns about its
    // middle at 7.5.
    const std::pair<const char*, Transform> transforms[] = {
        {"about x", [](int D, int x, int y, int z, int& tx, int& ty, int& tz) { tx = x; ty = D - 1 - z; tz = y; }},
        {"about y", [](int D, int x, int y, int z, int& tx, int& ty, int& tz) { tx = z; ty = y; tz = D - 1 - x; }},
        {"about z", [](int D, int x, int y, int z, int& tx, int& ty, int& tz) { tx = D - 1 - y; ty = x; tz = z; }},
        {"mirror", [](int D, int x, int y, int z, int& tx, int& ty, int& tz) { tx = D - 1 - x; ty = y; tz = z; }},
    };
    for (const Cube& cube : cubes) {
        VoxelGrid described = cube.grid;
        const std::vector<double> original = describe(15, described);
        {
            // Runs once more directly on the copy, because describe() discards its own trimmed
            // grid and only this shows which voxels were removed.
            ZernikeDescriptor descriptor;
            descriptor.Init(15);
            descriptor.ComputeLocal(described.values.data(), described.D);
        }
        // Guards the test's premise: a cube meant to be trimmed must lose voxels and the others
        // must not, or the comparison would miss the case it names.
        ASSERT_EQ(nonZeroCount(described) < nonZeroCount(cube.grid), cube.trimmed) << cube.name;
        for (const auto& [name, transform] : transforms) {
            const VoxelGrid turned = transformed(cube.grid, transform);
            const std::vector<double> invariants = describe(15, turned);
            ASSERT_EQ(invariants.size(), original.size());
            for (size_t i = 0; i < original.size(); ++i) {
                // The tolerance is relative for invariants above 1 and absolute below, so values
                // near zero are not held to an unreachable precision.
                EXPECT_NEAR(invariants[i], original[i], 1e-12 * std::max(original[i], 1.0))
                    << cube.name << ", " << name << ", invariant " << i;
            }
        }
    }
}

TEST(ZernikeDescriptor, InvariantsNeverShrinkWithinOneN)
{
    for (uint64_t seed : {1u, 2u, 3u}) {
        const std::vector<double> invariants = describe(15, makeBlob(13, 6.0, 0.3, 3.0, seed));
        for (int n = 0; n <= 15; ++n) {
            // Starts at the second l of each n, so l - 2 stays within the same n; n = 0 and n = 1
            // have a single l and are skipped.
            for (int l = n % 2 + 2; l <= n; l += 2) {
                EXPECT_GE(invariants[invariantIndex(n, l)], invariants[invariantIndex(n, l - 2)])
                    << "seed " << seed << ", n " << n << ", l " << l;
            }
        }
    }
}

// The scaled moments are taken about the centroid of the very values they
// integrate, so every first-degree moment vanishes.
TEST(ZernikeDescriptor, FirstDegreeInvariantVanishesWhenNothingIsCut)
{
    VoxelGrid grid = makeBlob(11, 4.0, 0.5, 2.0, 8);
    const std::vector<double> before = grid.values;
    ZernikeDescriptor descriptor;
    descriptor.Init(4);
    descriptor.ComputeLocal(grid.values.data(), grid.D);
    // Must hold before the rest means anything: removing voxels after the centroid is taken would
    // leave first-degree moments that do not cancel.
    ASSERT_EQ(grid.values, before);
    const std::vector<double>& invariants = descriptor.GetInvariants();
    EXPECT_LE(invariants[invariantIndex(1, 1)], 1e-13 * invariants[0]);
    // Keeps the check above from passing trivially, as it would if all invariants were zero.
    EXPECT_GT(invariants[invariantIndex(2, 2)], 1e-3 * invariants[0]);
}

TEST(ZernikeDescriptor, LowestMomentIsThreeOverFourPiTimesTheScaledMass)
{
    VoxelGrid grid = makeBlob(9, 3.5, 0.6, 1.0, 17);
    ZernikeDescriptor descriptor;
    descriptor.Init(6);
    descriptor.ComputeLocal(grid.values.data(), grid.D);
    const double mass = descriptor.GetGeoMoments().GetMoment(0, 0, 0);
    const std::complex<double> omega = descriptor.GetZernikeMoments().GetMoment(0, 0, 0);
    EXPECT_DOUBLE_EQ(omega.real(), 3.0 / (4.0 * kPi) * mass);
    EXPECT_EQ(omega.imag(), 0.0);
    // For n = 0 the only moment is m = 0, so the invariant is the magnitude of one real number.
    EXPECT_EQ(descriptor.GetInvariants()[0], std::fabs(omega.real()));
    // Scaled by 1 / (2 * spread radius): every unit voxel has volume scale^3.
    const double scale = descriptor.GetScale();
    EXPECT_DOUBLE_EQ(mass, descriptor.GetZeroMoment() * scale * scale * scale);
}

TEST(ZernikeDescriptor, SingleVoxelIsCentredOnItsMiddle)
{
    VoxelGrid grid(7);
    grid.at(1, 4, 2) = 3.0;
    const std::vector<double> before = grid.values;
    ZernikeDescriptor descriptor;
    descriptor.Init(3);
    descriptor.ComputeLocal(grid.values.data(), grid.D);
    EXPECT_EQ(grid.values, before);
    EXPECT_EQ(descriptor.GetZeroMoment(), 3.0);
    EXPECT_DOUBLE_EQ(descriptor.GetCentroid()[0], 1.5);
    EXPECT_DOUBLE_EQ(descriptor.GetCentroid()[1], 4.5);
    EXPECT_DOUBLE_EQ(descriptor.GetCentroid()[2], 2.5);
    // sqrt(0.75) = sqrt(3 * 0.5^2) is half the diagonal of a unit voxel. The radius is therefore
    // not zero even for a single voxel, the scale stays finite, and the voxel's value of 3 does
    // not enter it.
    EXPECT_DOUBLE_EQ(ZernikeDescriptor::ComputeScale_RadiusVar(grid.values.data(), 7, 1.5, 4.5, 2.5),
                     std::sqrt(0.75));
    EXPECT_DOUBLE_EQ(descriptor.GetScale(), 1.0 / (2.0 * std::sqrt(0.75)));
}

TEST(ZernikeDescriptor, CutOffSphereZeroesFarVoxelsInTheCallersGrid)
{
    VoxelGrid grid(21);
    for (int z = 3; z < 8; ++z) {
        for (int y = 3; y < 8; ++y) {
            for (int x = 3; x < 8; ++x) {
                grid.at(x, y, z) = 1.0;
            }
        }
    }
    // Both voxels lie about 25 from the block's middle at 5.5, while the block's own voxel centres
    // stay within 3.5 of it. Their mass of 2.5 against 125 moves the centroid only to about 5.8,
    // so the block itself must survive the cut.
    grid.at(20, 20, 19) = 2.0;
    grid.at(19, 20, 20) = 0.5;
    VoxelGrid expected = grid;
    expected.at(20, 20, 19) = 0.0;
    expected.at(19, 20, 20) = 0.0;

    ZernikeDescriptor descriptor;
    descriptor.Init(5);
    descriptor.ComputeLocal(grid.values.data(), grid.D);
    EXPECT_EQ(grid.values, expected.values);
    EXPECT_LT(2.0 * ZernikeDescriptor::ComputeScale_RadiusVar(expected.values.data(), 21, 5.5, 5.5, 5.5), 17.0);
}

TEST(ZernikeDescriptor, GridWithoutMassGivesNaNInvariantsAndRunsOn)
{
    VoxelGrid empty(5);
    VoxelGrid balanced(5);
    // The values 1 and -1 sum to zero, so this grid has voxels but no mass, and a mass-weighted
    // average divides by zero just as for the empty one.
    balanced.at(1, 1, 1) = 1.0;
    balanced.at(3, 2, 1) = -1.0;
    for (VoxelGrid* grid : {&empty, &balanced}) {
        ZernikeDescriptor descriptor;
        descriptor.Init(15);
        descriptor.ComputeLocal(grid->values.data(), grid->D);
        std::vector<float> saved;
        descriptor.SaveInvariants(saved);
        ASSERT_EQ(saved.size(), 73u);
        // The leading count stays an ordinary number; only the 72 invariants after it become NaN.
        EXPECT_EQ(saved[0], 72.0f);
        for (size_t i = 1; i < saved.size(); ++i) {
            EXPECT_TRUE(std::isnan(saved[i])) << "invariant " << i - 1 << " = " << saved[i];
        }
    }
}

TEST(ZernikeDescriptor, OrderZeroEndsTheRunWithExitStatusMinusOne)
{
    VoxelGrid grid = makeBlob(5, 2.0, 1.0, 0.0, 1);
    ZernikeDescriptor descriptor;
    // Init accepts order 0; the error is expected only from ComputeLocal.
    descriptor.Init(0);
    try {
        descriptor.ComputeLocal(grid.values.data(), grid.D);
        FAIL() << "order 0 must not compute";
    } catch (const FatalError& error) {
        EXPECT_EQ(error.status, -1);
        EXPECT_EQ(error.stream, FatalError::Stream::Err);
        // rfind with position 0 can match only at the start, so this tests the prefix and leaves
        // the rest of the message open.
        EXPECT_EQ(error.message.rfind("ZernikeMoments<VoxelT,MomentT>::ComputeZernikeMoments (): ", 0), 0u);
    }
}

// One initialised descriptor, copied per thread: the copies share the tables
// and must not share any per-grid state.
TEST(ZernikeDescriptor, CopiesDescribeGridsOnSeparateThreads)
{
    ZernikeDescriptor prototype;
    prototype.Init(10);
    std::vector<VoxelGrid> grids;
    std::vector<std::vector<double>> serial;
    for (uint64_t seed = 30; seed < 36; ++seed) {
        grids.push_back(makeBlob(13, 5.5, 0.4, 2.0, seed));
        serial.push_back(describe(10, grids.back()));
    }
    // Sized before the threads start, so no element moves while they write. Each thread fills
    // different elements, which needs no lock.
    std::vector<std::vector<double>> threaded(grids.size());
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        // t is captured by value because the loop changes it while the thread may still be
        // starting.
        threads.emplace_back([&, t] {
            // The copy is made inside the thread, so both may read the prototype at once; nothing
            // modifies it until they are joined.
            ZernikeDescriptor descriptor = prototype;
            // Thread 0 takes grids 0, 2 and 4, thread 1 takes 1, 3 and 5. Each reuses one
            // descriptor for its three grids, so state left over from an earlier grid would show
            // as a difference too.
            for (size_t g = t; g < grids.size(); g += 2) {
                VoxelGrid grid = grids[g];
                descriptor.ComputeLocal(grid.values.data(), grid.D);
                threaded[g] = descriptor.GetInvariants();
            }
        });
    }
    // Joining must come before the results are read, and before the vector is destroyed, since
    // destroying a joinable std::thread terminates the program.
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (size_t g = 0; g < grids.size(); ++g) {
        // Compares exactly, without a tolerance: a copied descriptor must reproduce the results of
        // a freshly initialised one to the last bit.
        EXPECT_EQ(threaded[g], serial[g]) << "grid " << g;
    }
}
