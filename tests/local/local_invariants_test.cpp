/*
 * Checks the per-seed records that ProcessLocal builds from a property grid, by comparing them
 * with values the tests derive independently. A small scene holds a flat sheet of surface voxels
 * and one or more seeds; ProcessLocal turns the voxels around each seed into Zernike invariants,
 * and SaveInvs later copies them into the seeds. The helpers rebuild the same cube voxel by voxel
 * and run the descriptor on it directly, so records can be compared exactly. Constructing
 * ProcessLocal also writes means and counts into the seeds, so scenes are built afresh for
 * separate runs. Console output is part of what is checked, which is why a capture is opened
 * before construction wherever the text matters.
 */
#include "fatal_error.h"
#include "grid/cout_capture.h"
#include "local_scene.h"
#include "process_local.h"
#include "zernike_descriptor.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

using namespace seedtools;

namespace {

constexpr int kOrder = 15;
// Tied to kOrder: changing the order means changing this and the record sizes 76 and 148 in
// LayoutBySlot, which are 4 + 72 and 4 + 2 * 72.
constexpr int kCount = 72;  // invariants at order 15

// A 15^3 grid whose plane z = 7 is surface, with slot `slot` holding `value`;
// one seed at grid position (7.4, 7, 7), nearest grid point (7, 7, 7). A radius
// of 3 A gives r = 4, W = 9.
LocalScene sheetScene(int slot, const VoxelValue& value) {
    LocalScene scene(15);
    scene.fill([](int, int, int z) { return z == 7; }, slot, value);
    // The offset moves the seed to x = 7.4 while its grid point stays 7. kSeedPos and kStart
    // repeat these numbers and must change together with them.
    scene.addSeed(7, 7, 7, {0.4f, 0, 0});
    return scene;
}

constexpr float kRadius = 3.0f;
constexpr int kR = 4;
// The cube reaches kR voxels to both sides of the centre, so with kStart = 7 it covers grid
// positions 3 to 11 on each axis.
constexpr int kW = 2 * kR + 1;
const std::array<float, 3> kSeedPos = {7.4f, 7, 7};
const std::array<int, 3> kStart = {7, 7, 7};

// The sheet voxels of the scene that lie within the radius, with `value`.
std::vector<double> sheetCube(const VoxelValue& value) {
    std::vector<double> cube(kW * kW * kW, 0.0);
    for (int x = 0; x < 15; ++x) {
        for (int y = 0; y < 15; ++y) {
            // The distance is taken from the seed's exact position but the cube is centred on its
            // grid point, so the cut is lopsided in x: x = 3 is 4.4 away and drops out, while x =
            // 11 is 3.6 away and stays. The test also keeps the index inside the cube, since no
            // voxel beyond 3 to 11 is closer than 4.
            if (distance(kSeedPos, x, y, 7) < kR) cube[cubeIndex(kStart, kR, x, y, 7)] = value(x, y, 7);
        }
    }
    return cube;
}

// [count, invariants] of a cube, NaN set to 0 as the records hold them.
std::vector<float> invariantsOf(std::vector<double> cube) {
    ZernikeDescriptor descriptor;
    descriptor.Init(kOrder);
    descriptor.ComputeLocal(cube.data(), kW);
    std::vector<float> saved;
    descriptor.SaveInvariants(saved);
    for (float& v : saved) {
        // NaN compares unequal even to itself, so without this an exact comparison of two vectors
        // could not succeed for an empty cube.
        if (std::isnan(v)) v = 0.0f;
    }
    return saved;
}

// Cuts kCount invariants out of a longer vector. In the output of invariantsOf they start at 1,
// after the count; in a record they start at 4, after three coordinates and the count. A second
// block, where there is one, starts at 4 + 72 = 76.
std::vector<float> block(const std::vector<float>& record, int first) {
    return std::vector<float>(record.begin() + first, record.begin() + first + kCount);
}

bool allZero(const std::vector<float>& values) {
    for (float v : values) {
        if (v != 0.0f) return false;
    }
    return true;
}

}  // namespace

TEST(LocalRecords, LayoutBySlot) {
    struct Case {
        int slot;
        std::size_t size;
    };
    // Slots 0, 4 and 7 give one block of 72 invariants; the others give a positive block followed
    // by a negative one.
    const Case cases[] = {{0, 76}, {1, 148}, {2, 148}, {3, 148}, {4, 76}, {5, 148}, {6, 148}, {7, 76}};
    for (const Case& c : cases) {
        LocalScene scene = sheetScene(c.slot, [](int x, int, int) { return x < 7 ? 1.0 : -1.0; });
        CoutCapture out;
        const ProcessLocal local(c.slot, scene.seeds, scene.grid(c.slot), kOrder, kRadius);
        ASSERT_EQ(local.getLocalInvs().size(), 1u);
        const std::vector<float>& record = local.getLocalInvs()[0];
        // Asserted rather than expected, because the lines below index into the record.
        ASSERT_EQ(record.size(), c.size) << "slot " << c.slot;
        // The fourth value counts the invariants that follow it: 72 or 144.
        EXPECT_EQ(record[3], static_cast<float>(c.size - 4));
        // x is a sum of grid point and offset in float, so it may differ from the literal 7.4f in
        // the last bits; y and z are whole numbers and compare exactly.
        EXPECT_NEAR(record[0], 7.4f, 1e-5f);
        EXPECT_EQ(record[1], 7.0f);
        EXPECT_EQ(record[2], 7.0f);
        EXPECT_EQ(local.getSeedGridPos(), std::vector<float>(record.begin(), record.begin() + 3));
    }
}

TEST(LocalRecords, ShapeRecordDescribesTheCube) {
    LocalScene scene = sheetScene(0, [](int, int, int) { return 1.0; });
    CoutCapture out;
    const ProcessLocal local(0, scene.seeds, scene.grid(0), kOrder, kRadius);
    const std::vector<float>& record = local.getLocalInvs()[0];
    const std::vector<float> expected = invariantsOf(sheetCube([](int, int, int) { return 1.0; }));
    // The comparison starts at the count, which is also the first element of the expected vector.
    EXPECT_EQ(std::vector<float>(record.begin() + 3, record.end()), expected);
    // Keeps the comparison above from passing on two all-zero vectors.
    EXPECT_GT(expected[1], 0.0f);
    EXPECT_EQ(out.text(), "");
}

TEST(LocalRecords, PositivePotentialGivesAZeroNegativeBlockAndMeanOne) {
    LocalScene scene = sheetScene(3, [](int, int, int) { return 1.0; });
    CoutCapture out;
    const ProcessLocal local(3, scene.seeds, scene.grid(3), kOrder, kRadius);
    const std::vector<float>& record = local.getLocalInvs()[0];
    ASSERT_EQ(record.size(), 148u);
    EXPECT_EQ(block(record, 4), block(invariantsOf(sheetCube([](int, int, int) { return 1.0; })), 1));
    EXPECT_TRUE(allZero(block(record, 4 + kCount)));
    EXPECT_EQ(out.text(), "");  // the empty side is replaced silently
    EXPECT_EQ(scene.seeds.getSeed(0)->getPro(2), 1.0);
}

TEST(LocalRecords, MeanPotentialOverTheNonZeroVoxels) {
    // +1 left of the seed's grid point, -1 from it on: the mean is the balance.
    const VoxelValue sign = [](int x, int, int) { return x < 7 ? 1.0 : -1.0; };
    LocalScene scene = sheetScene(3, sign);
    CoutCapture out;
    const ProcessLocal local(3, scene.seeds, scene.grid(3), kOrder, kRadius);
    // Within the radius, columns x = 4 to 6 hold 5 + 7 + 7 = 19 voxels of +1 and columns 7 to 11
    // hold 4 * 7 + 3 = 31 of -1, so the expected mean is -12 / 50 = -0.24.
    int plus = 0, minus = 0;
    for (double v : sheetCube(sign)) {
        plus += v > 0;
        minus += v < 0;
    }
    ASSERT_GT(plus, 0);
    ASSERT_GT(minus, plus);
    EXPECT_DOUBLE_EQ(scene.seeds.getSeed(0)->getPro(2), static_cast<double>(plus - minus) / (plus + minus));
}

TEST(LocalRecords, WeakHydrogenBondValuesGiveZeroBlocksAndCounts) {
    // A checkerboard of both signs, with magnitudes below the 0.5 cut, so neither the donor nor
    // the acceptor side keeps a voxel.
    LocalScene scene = sheetScene(5, [](int x, int y, int) { return (x + y) % 2 ? 0.3 : -0.3; });
    CoutCapture out;
    const ProcessLocal local(5, scene.seeds, scene.grid(5), kOrder, kRadius);
    const std::vector<float>& record = local.getLocalInvs()[0];
    ASSERT_EQ(record.size(), 148u);
    EXPECT_TRUE(allZero(std::vector<float>(record.begin() + 4, record.end())));
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(scene.seeds.getSeed(0)->nHBD, 0);
    EXPECT_EQ(scene.seeds.getSeed(0)->nHBA, 0);
}

TEST(LocalRecords, DonorAcceptorAndAromaticCounts) {
    // donors (0.8) left, acceptors (-0.9) right, weak values on the middle column
    const VoxelValue role = [](int x, int, int) { return x < 7 ? 0.8 : x > 7 ? -0.9 : 0.5; };
    int donors = 0, acceptors = 0;
    for (double v : sheetCube(role)) {
        // Both cuts are strict: the middle column at exactly 0.5 counts for neither side.
        donors += v > 0.5;
        acceptors += v < -0.5;
    }
    ASSERT_GT(donors, 0);
    ASSERT_GT(acceptors, 0);
    {
        LocalScene scene = sheetScene(5, role);
        const ProcessLocal local(5, scene.seeds, scene.grid(5), kOrder, kRadius);
        EXPECT_EQ(scene.seeds.getSeed(0)->nHBD, donors);
        EXPECT_EQ(scene.seeds.getSeed(0)->nHBA, acceptors);
    }
    {
        // A fresh scene is needed here, because the counts from slot 5 are already stored in the
        // other scene's seed and would break the check that nHBD is 0.
        LocalScene scene = sheetScene(7, role);
        CoutCapture out;
        const ProcessLocal local(7, scene.seeds, scene.grid(7), kOrder, kRadius);
        EXPECT_EQ(scene.seeds.getSeed(0)->nAROM, donors);
        EXPECT_EQ(scene.seeds.getSeed(0)->nHBD, 0);
    }
}

// The voxel at local position (W - 1, r, r) lies in the last x layer of the
// cube, among the highest storage indices. Each cut must still see it.
TEST(LocalRecords, CutsTakeVoxelsFromTheLastLayersOfTheCube) {
    struct Case {
        int slot;
        double sheet;   // value of the rest of the sheet
        double corner;  // value of the voxel in the last layer
        bool cornerInNegative;
    };
    // Slots 3 and 6 split at zero, so a sheet of 1.0 or 0.2 fills the positive block. Slots 5 and
    // 7 cut at 0.5, so a sheet of 0.3 vanishes and only the corner voxel is left.
    const Case cases[] = {{3, 1.0, -1.0, true}, {6, 0.2, -0.7, true}, {5, 0.3, -0.8, true}, {7, 0.3, 0.9, false}};
    const int lastX = kStart[0] + kR;
    // Confirms that x is the slowest index: the last x layer starts at 8 * 81 = 648 of 729
    // elements.
    ASSERT_GE(cubeIndex(kStart, kR, lastX, 7, 7), static_cast<std::size_t>((kW - 1) * kW * kW));
    for (const Case& c : cases) {
        SCOPED_TRACE("slot " + std::to_string(c.slot));
        const VoxelValue value = [&](int x, int y, int) { return x == lastX && y == 7 ? c.corner : c.sheet; };
        LocalScene scene = sheetScene(c.slot, value);
        CoutCapture out;
        const ProcessLocal local(c.slot, scene.seeds, scene.grid(c.slot), kOrder, kRadius);
        const std::vector<float>& record = local.getLocalInvs()[0];

        std::vector<double> single(kW * kW * kW, 0.0);
        single[cubeIndex(kStart, kR, lastX, 7, 7)] = c.corner;
        const std::vector<float> cornerInvariants = block(invariantsOf(single), 1);
        // An all-zero reference would also match a record that had lost the corner voxel.
        ASSERT_FALSE(allZero(cornerInvariants));
        if (!c.cornerInNegative) {
            EXPECT_EQ(block(record, 4), cornerInvariants);
            continue;
        }
        EXPECT_EQ(block(record, 4 + kCount), cornerInvariants);
        // the positive block holds the rest of the sheet when it passes the cut
        const bool sheetPositive = c.slot == 5 ? c.sheet > 0.5 : c.sheet > 0.0;
        const std::vector<float> rest = block(
            invariantsOf(sheetCube([&](int x, int y, int z) { return x == lastX && y == 7 ? 0.0 : value(x, y, z); })),
            1);
        EXPECT_EQ(block(record, 4), sheetPositive ? rest : std::vector<float>(kCount, 0.0f));
    }
}

TEST(LocalRecords, EmptyCubesGiveZerosAndAMessageOnlyForSingleRecords) {
    struct Case {
        int slot;
        double value;
        // Expected number of console lines: one for each of the 72 invariants in single-block
        // slots, none in slots with two blocks, where an empty side is normal.
        int messages;
    };
    // a surface point whose value is 0 is not surface for that property
    const Case cases[] = {{0, 0.0, 72}, {4, 0.0, 72}, {7, 0.3, 72}, {3, 0.0, 0}, {5, 0.0, 0}, {6, 0.0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("slot " + std::to_string(c.slot));
        LocalScene scene = sheetScene(c.slot, [&](int, int, int) { return c.value; });
        const VolumeDX grid = c.slot == 0 ? makeGrid(15, [](int, int, int) { return 0.0; }) : scene.grid(c.slot);
        CoutCapture out;
        const ProcessLocal local(c.slot, scene.seeds, grid, kOrder, kRadius);
        const std::vector<float>& record = local.getLocalInvs()[0];
        EXPECT_TRUE(allZero(std::vector<float>(record.begin() + 4, record.end())));
        std::string expected;
        for (int i = 0; i < c.messages; ++i) expected += "!!! nan _inv  !!!!\n";
        EXPECT_EQ(out.text(), expected);
    }
}

TEST(LocalRecords, SaveInvsStoresEachRecordInItsSeed) {
    LocalScene scene(15);
    scene.fill([](int, int, int z) { return z == 7; }, 3, [](int x, int, int) { return x < 7 ? 1.0 : -1.0; });
    scene.addSeed(5, 5, 7);
    scene.addSeed(9, 8, 7, {0.2f, -0.3f, 0.1f});
    const ProcessLocal local(3, scene.seeds, scene.grid(3), kOrder, kRadius);
    local.SaveInvs(scene.seeds, 3);
    for (int i = 0; i < 2; ++i) {
        const std::vector<float>& record = local.getLocalInvs()[static_cast<std::size_t>(i)];
        ASSERT_TRUE(scene.seeds.getSeed(i)->invs[3]);
        // The seed receives the record without its three coordinates, starting at the count.
        EXPECT_EQ(*scene.seeds.getSeed(i)->invs[3], std::vector<float>(record.begin() + 3, record.end()));
        EXPECT_FALSE(scene.seeds.getSeed(i)->invs[0]);
    }
    // If both records were equal, storing them in the wrong seeds would go unnoticed.
    EXPECT_NE(*scene.seeds.getSeed(0)->invs[3], *scene.seeds.getSeed(1)->invs[3]);
}

TEST(LocalRecords, SaveInvsRefusesACollectionThatChangedSize) {
    LocalScene scene(15);
    scene.fill([](int, int, int z) { return z == 7; }, 0, [](int, int, int) { return 1.0; });
    scene.addSeed(5, 5, 7);
    scene.addSeed(9, 8, 7);
    const ProcessLocal local(0, scene.seeds, scene.grid(0), kOrder, kRadius);
    // The seed is added after the records were built, so three seeds face two records.
    scene.addSeed(7, 7, 7);
    try {
        local.SaveInvs(scene.seeds, 0);
        FAIL() << "a grown collection was accepted";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.message, "SIZE DIFF ERRO : SEED VEC size 3 invs size 2");
        EXPECT_EQ(e.status, -1);
    }
    // The size check has to come before the first write, so that a refused call leaves the seeds
    // untouched.
    EXPECT_FALSE(scene.seeds.getSeed(0)->invs[0]);
}

TEST(LocalRecords, RefusesAGridThatDoesNotFitTheSeeds) {
    LocalScene scene = sheetScene(0, [](int, int, int) { return 1.0; });
    try {
        ProcessLocal local(0, scene.seeds, makeGrid(14, [](int, int, int) { return 1.0; }), kOrder, kRadius);
        FAIL() << "a grid of other counts was accepted";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.message, "property grid of slot 0 has counts 14 14 14 but the seeds lie on a grid of 15 15 15\n");
        EXPECT_EQ(e.status, -1);
    }
    VolumeDX noValues;
    // The counts match the seeds' grid here, so the refusal can only come from the absent values.
    noValues.setGeometry({{15, 15, 15}, {1, 1, 1}, {0, 0, 0}});
    EXPECT_THROW(ProcessLocal(0, scene.seeds, noValues, kOrder, kRadius), FatalError);
}

TEST(LocalRecords, NoSeedsNoRecords) {
    SeedVec noSeeds;
    const ProcessLocal local(3, noSeeds, makeGrid(15, [](int, int, int) { return 1.0; }), kOrder, kRadius);
    EXPECT_TRUE(local.getLocalInvs().empty());
    // Zero records match zero seeds, so the size check passes and the call must return without
    // throwing.
    local.SaveInvs(noSeeds, 3);
}

TEST(LocalRecords, ThreadsGiveTheRecordsOfOneThread) {
    struct Result {
        std::vector<std::vector<float>> records;
        std::vector<double> mean;
        std::string out;
    };
    // Builds the whole scene anew for each run, because construction writes the mean into the
    // seeds and a shared scene would carry it from one run to the next.
    const auto run = [](int slot, int threads) {
        LocalScene scene(15);
        scene.fill([](int x, int y, int z) { return z == 7 || (x == 3 && y > 4); }, slot,
                   [](int x, int y, int z) { return std::sin(0.7 * x + 1.3 * y - 0.4 * z); });
        // i takes 2, 5, 8, 11 and j takes 2, 6, 10, which gives the 12 seeds asserted below.
        for (int i = 2; i < 13; i += 3) {
            for (int j = 2; j < 13; j += 4) scene.addSeed(i, j, 7, {0.1f * i - 0.6f, 0.05f * j - 0.3f, 0.2f});
        }
        Result result;
        CoutCapture out;
        const ProcessLocal local(slot, scene.seeds, scene.grid(slot), kOrder, kRadius, threads);
        result.records = local.getLocalInvs();
        for (const Seed& s : scene.seeds.getSeeds()) result.mean.push_back(s.getPro(2));
        result.out = out.text();
        return result;
    };
    for (int slot : {0, 3}) {
        const Result one = run(slot, 1);
        ASSERT_EQ(one.records.size(), 12u);
        // Twelve seeds split evenly over 2 threads but not over 5. Records, means and console text
        // are compared exactly, so neither seed order nor message order may depend on the split.
        for (int threads : {2, 5}) {
            const Result many = run(slot, threads);
            EXPECT_EQ(many.records, one.records) << threads << " threads, slot " << slot;
            EXPECT_EQ(many.mean, one.mean);
            EXPECT_EQ(many.out, one.out);
        }
    }
}
