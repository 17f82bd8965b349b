#include "fatal_error.h"
#include "grid/cout_capture.h"
#include "grid/scratch_dir.h"
#include "seed_grid_fixture.h"
#include "seed_selection.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace seedtools;

namespace {

// The grid index of every seed, in collection order.
std::vector<std::string> seedPoints(const SeedGridFixture& f) {
    std::vector<std::string> out;
    for (int i = 0; i < f.seeds.size(); ++i) out.push_back(f.abcOf(i));
    return out;
}

// Every surface point's seedIndex matches the collection, and the grid table
// finds each seed at its own point.
void expectConsistent(const SeedGridFixture& f) {
    int withSeed = 0;
    for (const Surf& s : f.surfaces.getSurfs()) {
        if (s.seedIndex == -1) continue;
        ++withSeed;
        int a, b, c;
        f.seeds.getSeeds()[static_cast<size_t>(s.seedIndex)].getABC(a, b, c);
        EXPECT_EQ(a * 1000000 + b * 1000 + c, s.a * 1000000 + s.b * 1000 + s.c);
    }
    EXPECT_EQ(withSeed, f.seeds.size());
    for (int i = 0; i < f.seeds.size(); ++i) {
        int a, b, c;
        f.seeds.getABC(a, b, c, i);
        EXPECT_EQ(f.seeds.getSeedIndex(a, b, c), i);
    }
}

TEST(SeedSelection, EmptyCollectionIsRefusedByBothSpacingSelections) {
    const std::vector<std::function<void(SeedVec&)>> selections = {
        [](SeedVec& s) { SelSeedByInterval(s, 5); },
        [](SeedVec& s) { SelSeedByAtm_from_PQR(s, "no_such_file.pqr", 3.5f); },
    };
    for (const auto& select : selections) {
        SeedGridFixture f(5, 5, 5);
        try {
            select(f.seeds);
            ADD_FAILURE() << "an empty collection was accepted";
        } catch (const FatalError& e) {
            EXPECT_EQ(e.message, "seed size is too small : 0\n");
            EXPECT_EQ(e.status, -1);
        }
    }
}

TEST(SeedSelection, IntervalStopsWhenNPlusOneOrFewerSeedsRemain) {
    // Seeds two steps apart never reach each other, so each choice removes
    // only the chosen seed.
    struct Case {
        int n, seeds, chosen;
    };
    for (const Case& k : {Case{5, 6, 0}, Case{5, 7, 1}, Case{5, 9, 3}, Case{0, 3, 2}, Case{1, 2, 0}}) {
        SeedGridFixture f(2 * k.seeds + 1, 3, 3);
        for (int i = 0; i < k.seeds; ++i) f.addSeed(2 * i, 1, 1);
        SelSeedByInterval(f.seeds, k.n);
        ASSERT_EQ(f.seeds.size(), k.chosen) << "n " << k.n << " seeds " << k.seeds;
        for (int i = 0; i < k.chosen; ++i) EXPECT_EQ(f.abcOf(i), std::to_string(2 * i) + " 1 1");
        expectConsistent(f);
    }
}

TEST(SeedSelection, RemoveNeiClearsTheConnectedSeedsStrictlyWithinR) {
    // A solid block of seeds: everything within the radius is connected.
    SeedGridFixture f(13, 13, 13);
    for (int a = 1; a <= 11; ++a)
        for (int b = 1; b <= 11; ++b)
            for (int c = 1; c <= 11; ++c) f.addSeed(a, b, c);
    AvailableSeeds available(f.seeds.size());
    removeNei(f.seeds, available, 6, 6, 6, 5);

    int removed = 0;
    for (int i = 0; i < f.seeds.size(); ++i) {
        int a, b, c;
        f.seeds.getABC(a, b, c, i);
        const int d2 = (a - 6) * (a - 6) + (b - 6) * (b - 6) + (c - 6) * (c - 6);
        EXPECT_EQ(available.isAvailable(i), d2 >= 25) << a << " " << b << " " << c;
        removed += available.isAvailable(i) ? 0 : 1;
    }
    EXPECT_EQ(available.count(), f.seeds.size() - removed);
    // Offset (3, 4, 0) is exactly 5 steps away; (4, 2, 1) is about 4.58.
    EXPECT_TRUE(available.isAvailable(f.seeds.getSeedIndex(9, 10, 6)));
    EXPECT_FALSE(available.isAvailable(f.seeds.getSeedIndex(10, 8, 7)));
    EXPECT_FALSE(available.isAvailable(f.seeds.getSeedIndex(6, 6, 6)));
}

TEST(SeedSelection, RemoveNeiSpreadsOnlyThroughPointsThatCarrySeeds) {
    enum class Bridge { None, SurfaceOnly, Seed, RemovedSeed, DiagonalSeed };
    struct Case {
        Bridge bridge;
        bool targetRemoved;
    };
    for (const Case& k : {Case{Bridge::None, false}, Case{Bridge::SurfaceOnly, false}, Case{Bridge::Seed, true},
                          Case{Bridge::RemovedSeed, true}, Case{Bridge::DiagonalSeed, true}}) {
        SeedGridFixture f(11, 11, 11);
        f.addSeed(5, 5, 5);
        const int target = f.addSeed(7, 5, 5);
        int bridge = -1;
        if (k.bridge == Bridge::SurfaceOnly) f.addSurf(6, 5, 5);
        if (k.bridge == Bridge::Seed || k.bridge == Bridge::RemovedSeed) bridge = f.addSeed(6, 5, 5);
        if (k.bridge == Bridge::DiagonalSeed) bridge = f.addSeed(6, 6, 4);
        AvailableSeeds available(f.seeds.size());
        if (k.bridge == Bridge::RemovedSeed) available.remove(bridge);
        removeNei(f.seeds, available, 5, 5, 5, 5);
        EXPECT_EQ(available.isAvailable(target), !k.targetRemoved) << static_cast<int>(k.bridge);
        EXPECT_FALSE(available.isAvailable(0));
    }
}

// The positions removeNei must clear, found by the rule as written: a
// breadth-first walk from the centre over grid points that carry a seed and
// lie strictly within r of it, every point visited once, each step to one of
// the 26 neighbours; the centre's seed goes too.
std::vector<bool> clearedByRule(const SeedGridFixture& f, int a, int b, int c, int r) {
    std::vector<bool> cleared(static_cast<std::size_t>(f.seeds.size()), false);
    std::set<std::array<int, 3>> visited{{a, b, c}};
    std::deque<std::array<int, 3>> queue{{a, b, c}};
    while (!queue.empty()) {
        const std::array<int, 3> p = queue.front();
        queue.pop_front();
        const int seed = f.seeds.getSeedIndex(p[0], p[1], p[2]);
        if (seed >= 0) cleared[static_cast<std::size_t>(seed)] = true;
        for (int da = -1; da <= 1; ++da)
            for (int db = -1; db <= 1; ++db)
                for (int dc = -1; dc <= 1; ++dc) {
                    const std::array<int, 3> q = {p[0] + da, p[1] + db, p[2] + dc};
                    if (!SeedVec::CHECK_RANGE(q[0], q[1], q[2], f.seeds.geometry.counts[0], f.seeds.geometry.counts[1], f.seeds.geometry.counts[2])) continue;
                    if (f.seeds.getSeedIndex(q[0], q[1], q[2]) < 0) continue;
                    if (!SeedVec::IN_RANGE(q[0], q[1], q[2], a, b, c, static_cast<float>(r))) continue;
                    if (visited.insert(q).second) queue.push_back(q);
                }
    }
    return cleared;
}

TEST(SeedSelection, RemoveNeiClearsWhatTheRuleReaches) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 150; ++trial) {
        const int n = 7 + trial % 5;
        SeedGridFixture f(n, n, n);
        const int percent = 20 + 30 * (trial % 3);
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b)
                for (int c = 0; c < n; ++c) {
                    if (static_cast<int>(random() % 100) < percent) f.addSeed(a, b, c);
                }
        AvailableSeeds available(f.seeds.size());
        // Some seeds already taken: they still carry the walk.
        for (int i = 0; i < f.seeds.size(); i += 7) available.remove(i);
        const std::vector<bool> before = [&] {
            std::vector<bool> flags;
            for (int i = 0; i < f.seeds.size(); ++i) flags.push_back(available.isAvailable(i));
            return flags;
        }();
        const int r = static_cast<int>(random() % 6);
        const int a = static_cast<int>(random() % n), b = static_cast<int>(random() % n),
                  c = static_cast<int>(random() % n);
        removeNei(f.seeds, available, a, b, c, r);
        const std::vector<bool> cleared = clearedByRule(f, a, b, c, r);
        for (int i = 0; i < f.seeds.size(); ++i) {
            const bool expected = before[static_cast<std::size_t>(i)] && !cleared[static_cast<std::size_t>(i)];
            ASSERT_EQ(available.isAvailable(i), expected)
                << "trial " << trial << " seed " << f.abcOf(i) << " centre " << a << " " << b << " " << c << " r " << r;
        }
    }
}

TEST(SeedSelection, IntervalKeepsEveryNthSeedOfALineWithAllItCarries) {
    SeedGridFixture f(21, 3, 3);
    for (int a = 0; a <= 20; ++a) f.addSeed(a, 1, 1);
    f.seeds.getSeed(5)->setVisHist({2, 1, 0});
    f.seeds.getSeed(5)->setcAcR({7}, {3});
    SelSeedByInterval(f.seeds, 5);

    // 0 clears 0..4, 5 clears 5..9, 10 clears 10..14; the six left are not chosen.
    EXPECT_EQ(seedPoints(f), (std::vector<std::string>{"0 1 1", "5 1 1", "10 1 1"}));
    expectConsistent(f);
    for (const Surf& s : f.surfaces.getSurfs()) {
        EXPECT_EQ(s.seedIndex, s.a % 5 == 0 && s.a <= 10 ? s.a / 5 : -1) << s.a;
    }
    const Seed& kept = f.seeds.getSeeds()[1];
    ASSERT_TRUE(kept.visHist && kept.cA && kept.cR);
    EXPECT_EQ(*kept.visHist, (std::vector<float>{2, 1, 0}));
    EXPECT_EQ(*kept.cA, (std::vector<int>{1, 7}));
    float x, y, z;
    kept.getEXYZ(x, y, z);
    EXPECT_EQ(x, -5.0f);
}

TEST(SeedSelection, IntervalRefusesATableThatMissesAChosenSeed) {
    // Two seeds on one point: the table holds only the later one, so the
    // earlier can never be removed and would be chosen forever.
    SeedGridFixture f(11, 3, 3);
    const int shared = f.addSurf(0, 1, 1);
    f.seedOn(shared);
    f.seedOn(shared);
    f.addSeed(4, 1, 1);
    f.addSeed(8, 1, 1);
    try {
        SelSeedByInterval(f.seeds, 0);
        ADD_FAILURE() << "an inconsistent grid table was accepted";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.message,
                  "seed selection stopped: seed 0 at grid point (0, 1, 1) is not the seed the grid-position table "
                  "holds there\n");
        EXPECT_EQ(e.status, -1);
    }
}

// Atom-driven selection on a grid centred on the origin: grid index g lies at
// world (g - (n - 1)/2) * spacing.
struct AtomCase {
    int nx, ny, nz;
    float spacing;
    int seed[3];    // the only seed
    float atom[3];  // world position of the only atom
    bool taken;
};

TEST(SeedSelectionByAtoms, WindowAndDistanceLimit) {
    const AtomCase cases[] = {
        // 0.5 A: w = 7, offsets -7 .. 6 are scanned, 3.5 A is below 7.
        {21, 21, 21, 0.5f, {3, 10, 10}, {0, 0, 0}, true},
        {21, 21, 21, 0.5f, {16, 10, 10}, {0, 0, 0}, true},
        {21, 21, 21, 0.5f, {17, 10, 10}, {0, 0, 0}, false},
        {21, 21, 21, 0.5f, {10, 3, 10}, {0, 0, 0}, true},
        {21, 21, 21, 0.5f, {10, 10, 17}, {0, 0, 0}, false},
        // With three rows along y, offset (6, 3, 0) would alias the point at
        // (7, 0, 0) if the window ran off the grid; (7, 0, 0) is outside it.
        {21, 3, 21, 0.5f, {17, 1, 10}, {0, 0, 0}, false},
        // 1.0 A: w = 4, so a seed must be closer than 4 A (not 4 steps).
        {11, 11, 11, 1.0f, {2, 5, 5}, {0.9f, 0, 0}, true},
        {11, 11, 11, 1.0f, {2, 5, 5}, {1.2f, 0, 0}, false},
    };
    for (const AtomCase& k : cases) {
        SeedGridFixture f(k.nx, k.ny, k.nz, k.spacing);
        f.addSeed(k.seed[0], k.seed[1], k.seed[2]);
        ScratchDir dir;
        const std::string pqr = dir.write("atoms.pqr", atomLine("ATOM", 1, k.atom[0], k.atom[1], k.atom[2]));
        SelSeedByAtm_from_PQR(f.seeds, pqr, 1.0f);
        EXPECT_EQ(f.seeds.size(), k.taken ? 1 : 0) << k.seed[0] << " " << k.seed[1] << " " << k.seed[2];
        expectConsistent(f);
    }
}

TEST(SeedSelectionByAtoms, NearestFreeSeedPerAtomInRecordOrder) {
    // A row of seeds along x at 1.0 A; the radius 2.4 A rounds to r = 2.
    SeedGridFixture f(21, 5, 5);
    for (int a = 2; a <= 18; ++a) f.addSeed(a, 2, 2);
    ScratchDir dir;
    // World x = a - 10. Atom 1 sits between a = 5 and a = 6 (tie: the lower
    // offset is scanned first) and clears 4..6; atom 2 at the same place takes
    // the nearest seed left, 7; atom 3 is a HETATM and is ignored (it would
    // take 16 and push atom 5 to 18); atom 4 is far off the grid and finds
    // nothing; atom 5 takes 16.
    const std::string pqr = dir.write("atoms.pqr", atomLine("ATOM", 1, -4.5f, 0, 0) + atomLine("ATOM", 2, -4.5f, 0, 0) +
                                                        atomLine("HETATM", 3, 6.0f, 0, 0) +
                                                        atomLine("ATOM", 4, 900.0f, 0, 0) +
                                                        atomLine("ATOM", 5, 6.2f, 0, 0));
    SelSeedByAtm_from_PQR(f.seeds, pqr, 2.4f);
    EXPECT_EQ(seedPoints(f), (std::vector<std::string>{"5 2 2", "7 2 2", "16 2 2"}));
    expectConsistent(f);
}

}  // namespace
