/*
 * Checks the surface point, the seed and the link between them. A seed holds optional arrays whose
 * element 0 counts the values after it; copies share these arrays until a setter gives one copy a
 * new one. It also refers to a point in a surface list and reads and writes grid index and
 * properties through that link, while keeping a position of its own. Bad slots, records and links
 * must end in a FatalError, mostly checked with its exact text and status.
 */
#include "fatal_error.h"
#include "seed.h"
#include "surf.h"
#include "surf_vec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace seedtools;

namespace {

// Catches only FatalError; another exception type escapes and fails the test. A call that does not
// throw is recorded without stopping, so later cases still run.
void expectFatal(const std::function<void()>& call, const std::string& message, int status) {
    try {
        call();
        ADD_FAILURE() << "no FatalError, expected: " << message;
    } catch (const FatalError& e) {
        EXPECT_EQ(e.message, message);
        EXPECT_EQ(e.status, status);
    }
}

// Turns a missing array into an empty vector, which stays distinct from a stored array with no
// values, {0}.
std::vector<float> counted(const CountedFloats& array) { return array ? *array : std::vector<float>{}; }

// A surface of three points on a 10 x 20 x 30 grid.
SurfVec threePoints() {
    SurfVec surfaces;
    surfaces.geometry = {{10, 20, 30}, {0.5f, 0.5f, 0.5f}, {0, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        Surf s;
        s.init(1.0f * i, 2.0f, 3.0f, i, 2, 3, static_cast<int>(surfaces.geometry.key(i, 2, 3)));
        // Slot 3 becomes 0, 0.5 and 1.0, so a test can tell from the value which point a seed is
        // linked to.
        s.setPro(0.5 * i, 3);
        surfaces.pushSurf(s);
    }
    return surfaces;
}

}  // namespace

TEST(Surf, NewPointHasNoSeedAndEmptySlots) {
    Surf s;
    // Filled before init, so that the zeros checked below show init clearing a used slot.
    s.setPro(4.0, 2);
    s.init(1.5f, -2.5f, 3.0f, 4, 5, 6, 789);
    EXPECT_EQ(s.getSeedIndex(), -1);
    for (int slot = 0; slot < Surf::kSlots; ++slot) EXPECT_EQ(s.getPro(slot), 0.0) << slot;
    float x, y, z;
    s.getXYZ(x, y, z);
    EXPECT_EQ(x, 1.5f);
    EXPECT_EQ(y, -2.5f);
    EXPECT_EQ(z, 3.0f);
    int a, b, c;
    s.getABC(a, b, c);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 5);
    EXPECT_EQ(c, 6);
    EXPECT_EQ(s.index, 789);
    s.setPro(-1.25, 7);
    EXPECT_EQ(s.getPro(7), -1.25);
}

TEST(Surf, SlotOutsideZeroToSevenEndsTheRun) {
    Surf s;
    // -1 and 8 are the nearest values on either side of the valid range 0 to 7.
    for (int slot : {-1, 8, 100}) {
        expectFatal([&] { s.setPro(1.0, slot); }, "property index not valid\n", -1);
        expectFatal([&] { s.getPro(slot); }, "property index not valid\n", -1);
    }
}

TEST(Seed, SetInvStoresCountAndValuesWithoutTheHeader) {
    Seed seed;
    // The header 7, 8, 9 is dropped; the count 3 at position 3 becomes element 0, followed by its
    // three values.
    seed.setInv({7, 8, 9, 3, 0.1f, 0.2f, 0.3f}, 4);
    EXPECT_EQ(counted(seed.invs[4]), (std::vector<float>{3, 0.1f, 0.2f, 0.3f}));
    // A count of 0 still creates an array, {0}, so the slot is no longer empty.
    seed.setInv({7, 8, 9, 0}, 0);
    EXPECT_EQ(counted(seed.invs[0]), (std::vector<float>{0}));
    // A later record for a slot replaces the earlier one; other slots stay empty.
    seed.setInv({1, 1, 1, 1, 5.0f, 6.0f}, 4);
    // The record claims one value but brings two: 5 is kept and the surplus 6 is ignored, not
    // refused.
    EXPECT_EQ(counted(seed.invs[4]), (std::vector<float>{1, 5.0f}));
    EXPECT_FALSE(seed.invs[3]);
}

TEST(Seed, SetInvRefusesBadSlotsAndShortRecords) {
    Seed seed;
    // The record itself is well formed, so the slot number alone causes the refusal.
    expectFatal([&] { seed.setInv({0, 0, 0, 1, 1}, 8); }, "index out of range in setInv: 8\n", -1);
    expectFatal([&] { seed.setInv({0, 0, 0, 1, 1}, -1); }, "index out of range in setInv: -1\n", -1);
    const std::vector<std::vector<float>> bad = {
        {0, 0, 0},           // no count
        {0, 0, 0, 3, 1, 2},  // count above the values present
        {0, 0, 0, -1},       // negative count
    };
    for (const auto& v : bad) {
        EXPECT_THROW(seed.setInv(v, 2), FatalError) << v.size();
        // A refused record must leave the slot as it was, here still empty.
        EXPECT_FALSE(seed.invs[2]);
    }
}

TEST(Seed, CopiesShareArraysButNotSlotPointers) {
    Seed first;
    first.setInv({0, 0, 0, 2, 1.0f, 2.0f}, 0);
    first.setcAcR({11, 12}, {3});
    Seed second = first;
    EXPECT_EQ(second.invs[0].get(), first.invs[0].get());
    EXPECT_EQ(second.cA.get(), first.cA.get());

    // The setter must point this copy at a new array instead of writing into the shared one, or
    // the values of the first seed would change too.
    second.setInv({0, 0, 0, 1, 9.0f}, 0);
    second.setInv({0, 0, 0, 1, 7.0f}, 5);
    EXPECT_EQ(counted(first.invs[0]), (std::vector<float>{2, 1.0f, 2.0f}));
    EXPECT_FALSE(first.invs[5]);
    EXPECT_EQ(counted(second.invs[0]), (std::vector<float>{1, 9.0f}));
}

TEST(Seed, SetcAcRKeepsAListThatComesEmpty) {
    Seed seed;
    // An empty list means "leave as is": cA stays null instead of becoming {0}. It follows that
    // setcAcR cannot be used to erase a list.
    seed.setcAcR({}, {7, 8});
    EXPECT_FALSE(seed.cA);
    ASSERT_TRUE(seed.cR);
    EXPECT_EQ(*seed.cR, (std::vector<int>{2, 7, 8}));

    seed.setcAcR({101, 102, 103}, {});
    EXPECT_EQ(*seed.cA, (std::vector<int>{3, 101, 102, 103}));
    EXPECT_EQ(*seed.cR, (std::vector<int>{2, 7, 8}));
}

TEST(Seed, DistancesAndHistogramAreCountedArrays) {
    Seed seed;
    seed.setDbtwSeed({{0, 4.0f}, {1, 0.0f}, {2, 1.0f}});
    EXPECT_EQ(counted(seed.dbtwSeed), (std::vector<float>{3, 4.0f, 0.0f, 1.0f}));
    // A key missing from 0..m-1 reads as 0; keys beyond are not stored.
    seed.setDbtwSeed({{0, 2.0f}, {5, 3.0f}});
    // Two entries give m = 2, so only keys 0 and 1 are read: key 0 gives 2, the absent key 1 gives
    // 0, and key 5 is left out.
    EXPECT_EQ(counted(seed.dbtwSeed), (std::vector<float>{2, 2.0f, 0.0f}));
    seed.setVisHist({2, 1, 3});
    EXPECT_EQ(counted(seed.visHist), (std::vector<float>{2, 1, 3}));
}

TEST(Seed, GetDistMeasuresFromTheSeedsOwnPosition) {
    Seed seed;
    seed.init(1.0f, 2.0f, 3.0f);
    // Offsets 3, 4 and 0 give exactly 5, so plain equality works; the square root of 3 below is
    // inexact and needs a tolerance.
    EXPECT_EQ(seed.getDist(4.0f, 6.0f, 3.0f), 5.0f);
    EXPECT_EQ(seed.getDist(1.0f, 2.0f, 3.0f), 0.0f);
    EXPECT_FLOAT_EQ(seed.getDist(2.0f, 3.0f, 4.0f), std::sqrt(3.0f));
}

TEST(Seed, InitAndClearForgetEverything) {
    SurfVec surfaces = threePoints();
    Seed seed;
    seed.init(1, 2, 3);
    seed.setSurf(surfaces, 1);
    seed.setInv({0, 0, 0, 0}, 3);
    seed.setcAcR({1}, {1});
    seed.setVisHist({0});
    seed.setDbtwSeed({{0, 0.0f}});
    seed.nHBD = 1;
    seed.nHBA = 2;
    seed.nAROM = 3;
    // Copied before clear, so that the end of the test can show this copy keeping its arrays and
    // surface link.
    Seed kept = seed;
    seed.clear();
    float x, y, z;
    seed.getEXYZ(x, y, z);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(z, 0.0f);
    EXPECT_EQ(seed.getSurf(), nullptr);
    EXPECT_EQ(seed.getSurfIndex(), -1);
    EXPECT_FALSE(seed.invs[3] || seed.cA || seed.cR || seed.visHist || seed.dbtwSeed);
    EXPECT_EQ(seed.nHBD + seed.nHBA + seed.nAROM, 0);
    // Clearing one copy releases nothing the other still holds.
    EXPECT_EQ(counted(kept.invs[3]), (std::vector<float>{0}));
    EXPECT_EQ(kept.getSurf(), surfaces.getSurf(1));
}

TEST(Seed, ReadsAndWritesItsSurfacePointThroughTheLink) {
    SurfVec surfaces = threePoints();
    Seed seed;
    // The seed's own position differs from that of its point at (2, 2, 3), which shows that getXYZ
    // reads the point and not the seed.
    seed.init(9.0f, 9.0f, 9.0f);
    seed.setSurf(surfaces, 2);
    float x, y, z;
    seed.getXYZ(x, y, z);
    EXPECT_EQ(x, 2.0f);
    EXPECT_EQ(y, 2.0f);
    EXPECT_EQ(z, 3.0f);
    int a, b, c;
    seed.getABC(a, b, c);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(seed.getPro(3), 1.0);
    seed.setPro(-1.0, 3);
    seed.setSeedIndex(5);
    // Read back from the list, not the seed, to prove that the write reached the shared point and
    // not a private copy.
    EXPECT_EQ(surfaces.getSurf(2)->getPro(3), -1.0);
    EXPECT_EQ(surfaces.getSurf(2)->getSeedIndex(), 5);
    expectFatal([&] { seed.setPro(1.0, 8); }, "property index not valid\n", -1);
}

TEST(Seed, LinkSurvivesTheSurfaceMovingToANewList) {
    SurfVec surfaces = threePoints();
    Seed seed;
    seed.setSurf(surfaces, 1);
    // Filling past the reserved room reallocates the list.
    for (int i = 0; i < 1000; ++i) surfaces.pushSurf(Surf());
    // The right side is looked up after the growth, so the seed must find the point at its present
    // address; a raw pointer kept since setSurf could dangle.
    EXPECT_EQ(seed.getSurf(), surfaces.getSurf(1));

    // Replacing the list: the seed keeps seeing its old point, alive and
    // unchanged, until it is relinked.
    surfaces.setSurfs({});
    // The seed must keep the old list alive by itself, as the surface no longer holds it. This
    // check is fatal because the next line dereferences the pointer.
    ASSERT_NE(seed.getSurf(), nullptr);
    EXPECT_EQ(seed.getSurf()->a, 1);
    EXPECT_EQ(seed.getPro(3), 0.5);
    // init must not reach the old list either: the grid index read through the seed is still (1,
    // 2, 3).
    surfaces.init();
    int a, b, c;
    seed.getABC(a, b, c);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);
}

TEST(Seed, WithoutASurfacePointOrWithABadIndexEndsTheRun) {
    Seed seed;
    int a, b, c;
    expectFatal([&] { seed.getABC(a, b, c); }, "seed has no surface point\n", -1);
    expectFatal([&] { seed.setSeedIndex(0); }, "seed has no surface point\n", -1);
    SurfVec surfaces = threePoints();
    // With three points the last valid index is 2, so 3 is the first one past the end.
    expectFatal([&] { seed.setSurf(surfaces, 3); }, "cannot link seed to surface point 3 of 3\n", -1);
    expectFatal([&] { seed.setSurf(surfaces, -1); }, "cannot link seed to surface point -1 of 3\n", -1);
}
