/*
 * Checks how surface points and the seeds placed on them are stored, found by grid index, copied,
 * moved and turned into grids. Many tests build a Model, which links points and seeds in both
 * directions, and then look at the link from either end. Lookup by grid index goes through a table
 * that a push does not refresh, so new entries are expected only after a map call or a replaced
 * list. The last tests write point values into a VolumeDX and compare cell values, value boxes and
 * printed text.
 */
#include "fatal_error.h"
#include "grid/cout_capture.h"
#include "seed_vec.h"
#include "surf_vec.h"
#include "volume_dx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace seedtools;

namespace {

// The world position and the key both come from frame, so the point fits a collection only if
// frame is that collection's geometry.
Surf pointAt(const GridGeometry& frame, int a, int b, int c) {
    float x, y, z;
    frame.worldPosition(a, b, c, x, y, z);
    Surf s;
    s.init(x, y, z, a, b, c, static_cast<int>(frame.key(a, b, c)));
    return s;
}

// Surface points at the given grid indices, a seed on each point whose flag
// is set; both collections on a 10 x 20 x 30 grid.
struct Model {
    SurfVec surfaces;
    SeedVec seeds;

    // Each entry is {a, b, c, flag}, and the flag must be there even when it is 0. Surface indices
    // count all entries, seed indices only the flagged ones: {{1, 2, 3, 0}, {2, 2, 3, 1}} puts
    // seed 0 on surface point 1.
    Model(const std::vector<std::vector<int>>& points) {
        surfaces.geometry = {{10, 20, 30}, {0.5f, 0.5f, 0.5f}, {1.0f, 2.0f, 3.0f}};
        seeds.geometry = {{10, 20, 30}, {0.5f, 0.5f, 0.5f}, {1.0f, 2.0f, 3.0f}};
        for (const auto& p : points) {
            const int s = surfaces.pushSurf(pointAt(surfaces.geometry, p[0], p[1], p[2]));
            if (!p[3]) continue;
            Seed seed;
            seed.init(surfaces.getSurf(s)->x, surfaces.getSurf(s)->y, surfaces.getSurf(s)->z);
            seed.setSurf(surfaces, s);
            surfaces.getSurf(s)->setSeedIndex(seeds.pushSeed(seed));
        }
    }
};

// Compares the stored bits, so 0.0 and -0.0 differ, unlike with ==, and no rounding difference
// passes.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST(SurfVec, FindsAPointByGridKeyWithoutATableBuiltBefore) {
    SurfVec surfaces;
    surfaces.geometry = {{10, 20, 30}, {1, 1, 1}, {0, 0, 0}};
    // The last index runs fastest: 1 * 20 * 30 + 2 * 30 + 3 = 663.
    EXPECT_EQ(surfaces.geometry.key(1, 2, 3), 663);
    surfaces.pushSurf(pointAt(surfaces.geometry, 0, 0, 0));
    surfaces.pushSurf(pointAt(surfaces.geometry, 1, 2, 3));
    EXPECT_EQ(surfaces.getSurfIndex(1, 2, 3), 1);
    EXPECT_EQ(surfaces.getSurf(1, 2, 3), surfaces.getSurf(1));
    // The key is formed without a range test: (1, 1, 33) is key 663 too.
    EXPECT_EQ(surfaces.getSurf(1, 1, 33), surfaces.getSurf(1));
    // Keys outside the grid and points that hold no surface point find nothing.
    EXPECT_EQ(surfaces.getSurf(0, 0, -1), nullptr);
    EXPECT_EQ(surfaces.getSurf(10, 0, 0), nullptr);
    EXPECT_EQ(surfaces.getSurf(-100000, 0, 0), nullptr);
    EXPECT_EQ(surfaces.getSurf(1, 2, 4), nullptr);
    EXPECT_EQ(surfaces.getSurfIndex(9, 19, 29), -1);
}

TEST(SurfVec, TableDescribesTheListAsLastBuiltAndLaterPointsWin) {
    SurfVec surfaces;
    surfaces.geometry = {{10, 20, 30}, {1, 1, 1}, {0, 0, 0}};
    EXPECT_EQ(surfaces.getSurf(1, 2, 3), nullptr);  // built on an empty list: stays empty
    surfaces.pushSurf(pointAt(surfaces.geometry, 1, 2, 3));
    EXPECT_EQ(surfaces.getSurfIndex(1, 2, 3), 0);  // empty table: built on lookup
    surfaces.pushSurf(pointAt(surfaces.geometry, 1, 2, 3));
    surfaces.pushSurf(pointAt(surfaces.geometry, 4, 5, 6));
    // The table is no longer empty, so lookups keep using it: the second point on (1, 2, 3) and
    // the one on (4, 5, 6) stay unseen until mapSurfABC runs.
    EXPECT_EQ(surfaces.getSurfIndex(1, 2, 3), 0);
    EXPECT_EQ(surfaces.getSurfIndex(4, 5, 6), -1);
    surfaces.mapSurfABC();
    EXPECT_EQ(surfaces.getSurfIndex(1, 2, 3), 1);
    EXPECT_EQ(surfaces.getSurfIndex(4, 5, 6), 2);

    // A new list comes with its own table.
    surfaces.setSurfs({pointAt(surfaces.geometry, 4, 5, 6)});
    EXPECT_EQ(surfaces.getSurfIndex(4, 5, 6), 0);
    EXPECT_EQ(surfaces.getSurfIndex(1, 2, 3), -1);
}

TEST(SurfVec, IndexAccessCopiesAndInit) {
    Model m({{1, 2, 3, 0}, {2, 2, 3, 1}});
    EXPECT_EQ(m.surfaces.size(), 2);
    EXPECT_EQ(m.surfaces.getSurf(-1), nullptr);
    EXPECT_EQ(m.surfaces.getSurf(2), nullptr);
    const SurfList out = m.surfaces.getSurfs();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].a, 2);
    EXPECT_EQ(out[1].seedIndex, 0);

    // A copy of the collection holds its own points.
    SurfVec copy = m.surfaces;
    copy.getSurf(0)->setPro(2.0, 6);
    EXPECT_EQ(m.surfaces.getSurf(0)->getPro(6), 0.0);
    EXPECT_EQ(copy.getSurf(1, 2, 3), copy.getSurf(0));

    // Geometry, list and table are reset together, so the old grid index finds nothing. The points
    // themselves must outlive this, because seeds may still be linked to them.
    m.surfaces.init();
    EXPECT_TRUE(m.surfaces.geometry == GridGeometry());
    EXPECT_EQ(m.surfaces.size(), 0);
    EXPECT_EQ(m.surfaces.getSurf(1, 2, 3), nullptr);
    // The seed still reaches the point it was linked to.
    EXPECT_EQ(m.seeds.getSeed(0)->getSurf()->a, 2);
}

TEST(SurfVec, AMoveTakesTheListTheSeedsAreLinkedTo) {
    Model m({{1, 2, 3, 0}, {2, 2, 3, 1}});
    SurfVec moved(std::move(m.surfaces));
    ASSERT_EQ(moved.size(), 2);
    EXPECT_EQ(moved.geometry.counts[2], 30);
    EXPECT_EQ(moved.getSurfIndex(2, 2, 3), 1);
    // The value set through the seed is read back from the surface point, which shows that the
    // move handed over the very list the seed is linked to and did not copy the points.
    m.seeds.getSeed(0)->setPro(0.75, 4);
    EXPECT_EQ(moved.getSurf(1)->getPro(4), 0.75);
    // The collection moved from holds a new empty list that works as one.
    EXPECT_EQ(m.surfaces.size(), 0);
    EXPECT_EQ(m.surfaces.getSurfIndex(2, 2, 3), -1);
    EXPECT_EQ(m.surfaces.pushSurf(pointAt(m.surfaces.geometry, 4, 4, 4)), 0);
    m.surfaces.mapSurfABC();
    EXPECT_EQ(m.surfaces.getSurfIndex(4, 4, 4), 0);
    EXPECT_EQ(moved.size(), 2);
}

TEST(GridGeometry, TransformsMatchTheGridsOriginAndInvertEachOther) {
    // With an odd count n the middle index (n - 1) / 2 falls on the centre: 97, 95 and 61 points
    // give 48, 47 and 30.
    const GridGeometry frame = {{97, 95, 61}, {0.5f, 0.375f, 1.1f}, {17.998f, 17.789f, 20.455f}};
    float x, y, z;
    frame.worldPosition(48, 47, 30, x, y, z);  // middle indices of the odd counts
    EXPECT_EQ(x, 17.998f);
    EXPECT_EQ(y, 17.789f);
    EXPECT_EQ(z, 20.455f);
    float a, b, c;
    frame.gridPosition(17.998f, 17.789f, 20.455f, a, b, c);
    EXPECT_EQ(a, 48.0f);
    EXPECT_EQ(b, 47.0f);
    EXPECT_EQ(c, 30.0f);

    // A map placed on the geometry has its first point where the geometry puts it.
    VolumeDX grid;
    grid.setGeometry(frame);
    frame.worldPosition(0, 0, 0, x, y, z);
    EXPECT_TRUE(sameBits(x, grid.min[0]) && sameBits(y, grid.min[1]) && sameBits(z, grid.min[2]));
    // The last entry lies outside the grid: the transforms run on past the edges without clamping,
    // so index -3 comes back as about -3.
    for (const auto& p : std::vector<std::vector<int>>{{0, 0, 0}, {96, 94, 60}, {13, 71, 5}, {-3, 100, 7}}) {
        frame.worldPosition(p[0], p[1], p[2], x, y, z);
        frame.gridPosition(x, y, z, a, b, c);
        EXPECT_NEAR(a, p[0], 1e-3);
        EXPECT_NEAR(b, p[1], 1e-3);
        EXPECT_NEAR(c, p[2], 1e-3);
    }
}

TEST(SeedVec, InRangeIsStrictInGridSteps) {
    struct Case {
        int d[3];
        float r;
        int expected;
    };
    // (3, 4, 0) is exactly 5 steps away, so radius 5 leaves it out and 5.001 takes it in. The last
    // pair sets the radius just below and just above the square root of 3.
    const Case cases[] = {
        {{1, 0, 0}, 1.0f, 0},  {{1, 0, 0}, 1.01f, 1}, {{0, 0, 0}, 0.0f, 0},
        {{3, 4, 0}, 5.0f, 0},  {{3, 4, 0}, 5.001f, 1}, {{-4, 2, 1}, 5.0f, 1},
        {{1, 1, 1}, 1.7320508f, 0}, {{1, 1, 1}, 1.7320510f, 1},
    };
    for (const Case& t : cases) {
        EXPECT_EQ(SeedVec::IN_RANGE(5 + t.d[0], 6 + t.d[1], 7 + t.d[2], 5, 6, 7, t.r), t.expected)
            << t.d[0] << " " << t.d[1] << " " << t.d[2] << " r " << t.r;
    }
}

TEST(SeedVec, CheckRangeAcceptsExactlyTheGrid) {
    const int nx = 10, ny = 20, nz = 30;
    struct Case {
        int a, b, c, expected;
    };
    const Case cases[] = {{nx, 0, 0, 0},          {nx - 1, ny - 1, nz - 1, 1}, {0, 0, 0, 1}, {-1, 0, 0, 0},
                          {0, ny, 0, 0},          {0, 0, nz, 0},              {0, -1, 5, 0}, {3, 4, -1, 0}};
    for (const Case& t : cases) {
        EXPECT_EQ(SeedVec::CHECK_RANGE(t.a, t.b, t.c, nx, ny, nz), t.expected) << t.a << " " << t.b << " " << t.c;
    }
}

TEST(SeedVec, IndexOutsideTheListIsReported) {
    Model m({{1, 2, 3, 1}, {4, 5, 6, 1}});
    {
        CoutCapture out;
        EXPECT_EQ(m.seeds.getSeed(2), nullptr);
        EXPECT_EQ(m.seeds.getSeed(-1), nullptr);
        EXPECT_EQ(out.text(), "cannot find seed with ind 2\ncannot find seed with ind -1\n");
    }
    try {
        m.seeds.seedCopy(2);
        ADD_FAILURE() << "seedCopy accepted index 2";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.message, "cannot find seed with ind 2\n");
        EXPECT_EQ(e.status, -1);
    }
    // The start values show that a failed getABC leaves its outputs alone: their sum is still -18
    // after the -9999 result.
    int a = -5, b = -6, c = -7;
    EXPECT_EQ(m.seeds.getABC(a, b, c, 2), -9999);
    EXPECT_EQ(a + b + c, -18);
    EXPECT_EQ(m.seeds.getABC(a, b, c, 1), 1);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 5);
    EXPECT_EQ(c, 6);
    CoutCapture out;
    const Seed copy = m.seeds.seedCopy(1);
    EXPECT_EQ(copy.getSurf(), m.surfaces.getSurf(1));
    EXPECT_EQ(out.text(), "");
}

TEST(SeedVec, FindsSeedsByTheirSurfacePointsGridIndex) {
    Model m({{1, 2, 3, 0}, {2, 2, 3, 1}, {3, 2, 3, 1}});
    // Seed indices count seeds, not surface points: the point at (2, 2, 3) has surface index 1 but
    // carries seed 0.
    EXPECT_EQ(m.seeds.getSeedIndex(2, 2, 3), 0);
    EXPECT_EQ(m.seeds.getSeedIndex(3, 2, 3), 1);
    EXPECT_EQ(m.seeds.getSeed(3, 2, 3), m.seeds.getSeed(1));
    EXPECT_EQ(m.seeds.getSeedIndex(1, 2, 3), -1);  // a surface point without a seed
    EXPECT_EQ(m.seeds.getSeed(1, 2, 3), nullptr);
    EXPECT_EQ(m.seeds.getSeedIndex(0, 0, -1), -1);
    // Each surface point names its seed and back.
    for (int i = 0; i < m.seeds.size(); ++i) EXPECT_EQ(m.seeds.getSeed(i)->getSurf()->getSeedIndex(), i);
}

TEST(SeedVec, ReplacingTheSeedsRebuildsTheTable) {
    Model m({{1, 2, 3, 1}, {2, 2, 3, 1}, {3, 2, 3, 1}});
    EXPECT_EQ(m.seeds.getSeedIndex(3, 2, 3), 2);
    SeedList chosen = m.seeds.getSeeds();
    ASSERT_EQ(chosen.size(), 3u);
    // Dropping the first seed moves the others down by one, so a table kept from before would
    // still give 2 for (3, 2, 3). After setSeeds the answer must be 1.
    chosen.erase(chosen.begin());
    m.seeds.setSeeds(chosen);
    EXPECT_EQ(m.seeds.size(), 2);
    EXPECT_EQ(m.seeds.getSeedIndex(3, 2, 3), 1);
    EXPECT_EQ(m.seeds.getSeedIndex(1, 2, 3), -1);

    // A pushed seed is found only once the table is rebuilt.
    m.seeds.pushSeed(chosen[0]);
    // chosen[0] is the seed on (2, 2, 3), now held at index 0 and again at index 2. The old table
    // gives the first, the rebuilt one the last.
    EXPECT_EQ(m.seeds.getSeedIndex(2, 2, 3), 0);
    m.seeds.mapSeedABC();
    EXPECT_EQ(m.seeds.getSeedIndex(2, 2, 3), 2);

    m.seeds.clear();
    EXPECT_EQ(m.seeds.size(), 0);
    EXPECT_EQ(m.seeds.geometry.counts[0], 0);
    EXPECT_EQ(m.seeds.getSeedIndex(2, 2, 3), -1);
}

TEST(Collections, GridsCarryOccupancyPropertiesAndSeeds) {
    Model m({{1, 2, 3, 0}, {2, 2, 3, 1}, {9, 19, 29, 0}});
    // The second point keeps 0 in slot 3. The 7.0 in slot 0 must not appear below: slot 0, like
    // the out-of-range slots 9 and -1, gives the occupancy grid.
    m.surfaces.getSurf(0)->setPro(-1.0, 3);
    m.surfaces.getSurf(2)->setPro(0.25, 3);
    m.surfaces.getSurf(2)->setPro(7.0, 0);

    const VolumeDX occupancy = m.surfaces.getSurfsDX();
    const GridGeometry g = occupancy.geometryFromOrigin();
    EXPECT_EQ(g.size(), 6000);
    EXPECT_EQ(g.spacing[1], 0.5f);
    EXPECT_FLOAT_EQ(g.centre[0], 1.0f);
    EXPECT_FLOAT_EQ(g.centre[2], 3.0f);
    const std::vector<int> keys = {663, 1263, 5999};
    // Returns the values at the three keys, then the sum over the whole grid. The sum catches
    // values written to other cells: for slot 3 it is -1 + 0 + 0.25 = -0.75.
    auto valuesAt = [&](const VolumeDX& grid) {
        std::vector<double> v;
        double sum = 0;
        for (int p = 0; p < grid.size(); ++p) sum += grid.getGrid()[p];
        for (int key : keys) v.push_back(grid.getGrid()[key]);
        v.push_back(sum);
        return v;
    };
    EXPECT_EQ(valuesAt(occupancy), (std::vector<double>{1, 1, 1, 3}));
    EXPECT_EQ(valuesAt(m.surfaces.getSurfsDX(0)), (std::vector<double>{1, 1, 1, 3}));
    EXPECT_EQ(valuesAt(m.surfaces.getSurfsDX(9)), (std::vector<double>{1, 1, 1, 3}));
    EXPECT_EQ(valuesAt(m.surfaces.getSurfsDX(-1)), (std::vector<double>{1, 1, 1, 3}));
    // Slot 3: a point whose potential is 0 cannot be told from empty grid.
    EXPECT_EQ(valuesAt(m.surfaces.getSurfsDX(3)), (std::vector<double>{-1, 0, 0.25, -0.75}));
    EXPECT_EQ(valuesAt(m.seeds.getSeedsDX()), (std::vector<double>{0, 1, 0, 1}));
    // Each call gives a grid of its own.
    EXPECT_NE(m.surfaces.getSurfsDX().getGrid(), occupancy.getGrid());
    // A grid of one slot written over with another is that slot's grid.
    VolumeDX reused = m.surfaces.getSurfsDX(3);
    // On the way back to slot 3 the second point's cell must fall from 1 to 0, so values left from
    // the previous slot would show here.
    m.surfaces.writeValuesInto(0, reused);
    EXPECT_EQ(valuesAt(reused), valuesAt(m.surfaces.getSurfsDX(0)));
    m.surfaces.writeValuesInto(3, reused);
    EXPECT_EQ(valuesAt(reused), (std::vector<double>{-1, 0, 0.25, -0.75}));
}

TEST(SurfVec, TheValueBoxTakesACellsValueFromItsLastPoint) {
    // Two points on cell (1, 1, 1) at the box's low corner: the later one's
    // value decides whether the cell counts.
    for (bool laterHoldsAValue : {false, true}) {
        Model m({{1, 1, 1, 0}, {6, 7, 8, 0}, {1, 1, 1, 0}});
        // When laterHoldsAValue is false, cell (1, 1, 1) ends at 0 despite the earlier 0.5, and
        // the box begins at the other point, (6, 7, 8). When it is true, the box begins at (1, 1,
        // 1).
        m.surfaces.getSurf(0)->setPro(laterHoldsAValue ? 0.0 : 0.5, 4);
        m.surfaces.getSurf(1)->setPro(0.5, 4);
        m.surfaces.getSurf(2)->setPro(laterHoldsAValue ? 0.5 : 0.0, 4);
        // The boxes come back in the order of the slots asked for: boxes[0] is for slot 4,
        // boxes[1] for slot 0.
        const std::vector<ValueBox> boxes = m.surfaces.valueBoxes({4, 0});
        const int low = laterHoldsAValue ? 1 : 6;
        EXPECT_EQ(boxes[0].lo[0], low);
        EXPECT_EQ(boxes[0].lo[2], laterHoldsAValue ? 1 : 8);
        EXPECT_EQ(boxes[0].hi[1], 7);
        EXPECT_EQ(boxes[1].lo[0], 1);  // occupancy: every cell counts
        EXPECT_EQ(m.surfaces.valueBoxes({4}).front().lo[0], low);
    }
}

TEST(SurfVec, TheValueBoxFromThePointsPrintsTheCompactCubeOfTheScannedGrid) {
    // Random points, some sharing a cell (the later one holds it) and some
    // with a zero, a negative zero or a NaN value, for every slot.
    std::vector<std::vector<int>> points;
    unsigned state = 12345;
    // The fixed start value and unsigned wraparound give the same sequence on each run. The low 8
    // bits are shifted out because they repeat after short periods in this kind of generator.
    const auto next = [&](int n) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 8) % static_cast<unsigned>(n));
    };
    for (int i = 0; i < 60; ++i) points.push_back({next(10), next(20), next(30), 0});
    points.push_back(points[5]);
    Model m(points);
    const double values[] = {0.0, -0.0, 0.25, -1.0, std::nan("")};
    for (int i = 0; i < m.surfaces.size(); ++i) {
        for (int slot = 1; slot < Surf::kSlots; ++slot) m.surfaces.getSurf(i)->setPro(values[next(5)], slot);
    }
    std::vector<int> slots;
    // Slots are asked for in descending order, so the box for a slot sits at kSlots - 1 - slot.
    // Boxes returned in ascending order would be paired with the wrong grids below.
    for (int slot = Surf::kSlots - 1; slot >= 0; --slot) slots.push_back(slot);
    const std::vector<ValueBox> boxes = m.surfaces.valueBoxes(slots);
    ASSERT_EQ(boxes.size(), slots.size());
    for (int slot = 0; slot < Surf::kSlots; ++slot) {
        // The grid is printed three times: without a given box, with the box asked for this slot
        // alone, and with the one from the joint request. Each capture ends with its block, which
        // keeps the texts apart.
        const VolumeDX grid = m.surfaces.getSurfsDX(slot);
        std::string scanned, fromPoints, together;
        {
            CoutCapture out;
            grid.printCompact();
            scanned = out.text();
        }
        {
            CoutCapture out;
            grid.printCompact(m.surfaces.valueBoxes({slot}).front());
            fromPoints = out.text();
        }
        {
            CoutCapture out;
            grid.printCompact(boxes[static_cast<size_t>(Surf::kSlots - 1 - slot)]);
            together = out.text();
        }
        EXPECT_EQ(fromPoints, scanned) << "slot " << slot;
        EXPECT_EQ(together, scanned) << "slot " << slot;
    }
    // No value other than zero at all: both say so alike.
    Model empty({});
    std::string scanned, fromPoints;
    {
        CoutCapture out;
        empty.surfaces.getSurfsDX(3).printCompact();
        scanned = out.text();
    }
    {
        CoutCapture out;
        empty.surfaces.getSurfsDX(3).printCompact(empty.surfaces.valueBoxes({3}).front());
        fromPoints = out.text();
    }
    EXPECT_EQ(fromPoints, scanned);
}
