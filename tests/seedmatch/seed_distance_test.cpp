#include "seed_distance.h"
#include "seed_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace seedtools;

TEST(L2, UsesTheCommonLengthOnly) {
    struct Case {
        std::vector<double> u, v;
        double expected;
    };
    const Case cases[] = {
        {{}, {}, 0.0},
        {{}, {1.0, 2.0}, 0.0},
        {{1.0, 2.0, 3.0}, {4.0, 6.0, 3.0, 100.0, -7.0}, 5.0},  // 3-4-5; the last two ignored
        {{4.0, 6.0, 3.0, 100.0, -7.0}, {1.0, 2.0, 3.0}, 5.0},
        {{0.5, -0.5}, {0.5, -0.5}, 0.0},
    };
    for (const Case& c : cases) EXPECT_EQ(l2(c.u, c.v), c.expected);
}

TEST(PtsDiff, ScalesTheCountDifference) {
    EXPECT_EQ(pts_diff(3, 8), 5.0 / 250.0);
    EXPECT_TRUE(near(pts_diff(3, 8), 0.02));
    EXPECT_EQ(pts_diff(8, 3), pts_diff(3, 8));
    EXPECT_EQ(pts_diff(7, 7), 0.0);
    // Formed in single precision: 16777217 is not a float, so it rounds to 2^24.
    EXPECT_EQ(pts_diff(16777217, 0), 16777216.0 / 250.0);
}

TEST(SeedDist, WeightsEachTermAndLeavesOutHydrogenBondAndAromaticBlocks) {
    SEED s, t;
    s.proInvs = {{{3.0}, {1.0}, {2.0}, {50.0}, {4.0}, {60.0}}};
    t.proInvs = {{{0.0}, {0.0}, {0.0}, {0.0}, {0.0}, {0.0}}};
    s.nHBD = 10;
    s.nHBA = 5;
    s.nAROM = 25;
    // L0 = 3, L1 = 1, L2 = 2, H = 15/250, L4 = 4, R = 25/250; blocks 3 and 5 ignored.
    const double expected = ((((0.8 * 1.0 + 3.0) + 1.4 * 2.0) + 0.8 * (10.0 / 250 + 5.0 / 250)) + 0.1 * 4.0) +
                            0.2 * (25.0 / 250);
    EXPECT_EQ(seedDist(s, t, 0.8, 1.4, 0.8, 0.1, 0.2), expected);
    EXPECT_EQ(seedDist(t, s, 0.8, 1.4, 0.8, 0.1, 0.2), expected);
    EXPECT_EQ(seedDist(s, t, 0.0, 0.0, 0.0, 0.0, 0.0), 3.0);  // shape has the fixed weight 1
    EXPECT_EQ(seedDist(s, s, 0.8, 1.4, 0.8, 0.1, 0.2), 0.0);
}

TEST(NeibDis, CountsWholeStepsIntoFortyBins) {
    SEED s = makeSeed({1.0}, {0.0, 1.0, 1.0, 2.0, 45.0});
    ASSERT_EQ(s.neibDis.size(), 40u);
    EXPECT_EQ(s.neibDis[0], 0.2);
    EXPECT_EQ(s.neibDis[1], 0.2 + 0.2);
    EXPECT_EQ(s.neibDis[2], 0.2);
    for (std::size_t k = 3; k < 40; ++k) EXPECT_EQ(s.neibDis[k], 0.0) << k;

    // Below 1 (negative included) goes to bin 0; 39.5 to bin 39; 40 and NaN nowhere.
    s = makeSeed({1.0}, {-3.0, 0.5, 39.5, 40.0, std::numeric_limits<double>::quiet_NaN()});
    EXPECT_EQ(s.neibDis[0], 0.4);
    EXPECT_EQ(s.neibDis[39], 0.2);
    double total = 0.0;
    for (double bin : s.neibDis) total += bin;
    EXPECT_TRUE(near(total, 0.6));

    // No distances: all bins zero, and an earlier histogram is replaced.
    s.dbtwSeed.clear();
    s.nDbtw = 0;
    NeibDis(s);
    EXPECT_EQ(s.neibDis, std::vector<double>(40, 0.0));
}

TEST(Pcal, IsTheDistanceOfTheHistogramsWhateverTheCount) {
    const SEED s = makeSeed({1.0}, {0.0, 1.0});  // bins 0 and 1 at 0.5
    const SEED t = makeSeed({1.0}, {0.0, 3.0});  // bins 0 and 3 at 0.5
    EXPECT_EQ(pcal(s, t, 2), std::sqrt(0.5));
    EXPECT_EQ(pcal(s, t, 999), pcal(s, t, 2));
    EXPECT_EQ(pcal(s, s, 2), 0.0);
}

TEST(HistogramDistance, RunningSumsGrowWithHowFarADistanceMoves) {
    // s has distances 0 and 1; in t the 1 moves to `moved`. Bin by bin the move
    // costs sqrt(2) * 0.5 however far it goes; the running sums differ by 0.5
    // in every bin it crosses (beyond the last bin, in all the rest).
    const SEED s = makeSeed({1.0}, {0.0, 1.0});
    struct Case {
        double moved;
        double binned;
        double cumulative;
    };
    const Case cases[] = {{1.0, 0.0, 0.0}, {1.9, 0.0, 0.0}, {2.0, std::sqrt(0.5), 0.5}, {4.0, std::sqrt(0.5), std::sqrt(0.75)},
                          {10.0, std::sqrt(0.5), 1.5}, {45.0, 0.5, std::sqrt(39 * 0.25)}};
    for (const Case& c : cases) {
        const SEED t = makeSeed({1.0}, {0.0, c.moved});
        EXPECT_EQ(histogramDistance(s, t, NeighbourHistogram::Binned), pcal(s, t, 2)) << c.moved;
        EXPECT_TRUE(near(histogramDistance(s, t, NeighbourHistogram::Binned), c.binned)) << c.moved;
        EXPECT_TRUE(near(histogramDistance(s, t, NeighbourHistogram::Cumulative), c.cumulative)) << c.moved;
        EXPECT_EQ(histogramDistance(t, s, NeighbourHistogram::Cumulative),
                  histogramDistance(s, t, NeighbourHistogram::Cumulative));
    }
    const std::vector<double> sums = cumulativeHistogram(s);
    ASSERT_EQ(sums.size(), 40u);
    EXPECT_EQ(sums[0], 0.5);
    EXPECT_EQ(sums[39], 1.0);
}

TEST(Rpd, AveragesTheDistanceDisagreementWithThePairedSeeds) {
    // A: 3 seeds, B: 4 seeds; only dbtwSeed matters.
    const std::vector<SEED> A = {makeSeed({1.0}, {0, 2, 5}), makeSeed({1.0}, {2, 0, 4}),
                                 makeSeed({1.0}, {5, 4, 0})};
    const std::vector<SEED> B = {makeSeed({1.0}, {0, 3, 6, 1}), makeSeed({1.0}, {3, 0, 2, 2}),
                                 makeSeed({1.0}, {6, 2, 0, 9}), makeSeed({1.0}, {1, 2, 9, 0})};

    EXPECT_EQ(rpd(A, B, 0, 0, {-1, -1, -1, -1}, 20), 0.0);  // nothing paired
    EXPECT_EQ(rpd(A, B, 0, 1, {-1, 0, -1, -1}, 20), 0.0);  // only the candidate itself
    // B[1] to B[2] is 2, A[0] to A[2] is 5: |2 - 5| = 3.
    EXPECT_EQ(rpd(A, B, 0, 1, {-1, -1, 2, -1}, 20), 3.0 / 20);
    // Pairs (B0, A1) and (B2, A2): |3 - 2| and |2 - 5| -> mean 2; owner of the
    // candidate's own index is skipped.
    EXPECT_EQ(rpd(A, B, 0, 1, {1, 0, 2, -1}, 20), 2.0 / 20);
    EXPECT_EQ(rpd(A, B, 0, 1, {1, 0, 2, -1}, 1), 2.0);
}

TEST(IsZero, FlagsSeedsWithoutPositiveShape) {
    struct Case {
        std::vector<double> shape;
        int expected;
    };
    const Case cases[] = {
        {{}, 1},
        {{0.0, 0.0, 0.0}, 1},
        {{0.5, -1.0}, 1},
        {{-0.25}, 1},
        {{std::numeric_limits<double>::quiet_NaN(), 1.0}, 1},
        {{0.0, 1e-3}, 0},
        {{2.0, -1.0}, 0},
        // The float accumulator loses 1e-9 next to 1, so the sum is exactly 0.
        {{1.0, 1e-9, -1.0}, 1},
    };
    for (const Case& c : cases) {
        SEED s;
        s.proInvs[0] = c.shape;
        EXPECT_EQ(isZero(s), c.expected) << ::testing::PrintToString(c.shape);
    }
}

TEST(SeedSeparation, IsTheEuclideanDistanceOfThePositions) {
    EXPECT_EQ(seedSeparation(makeSeed({}, {}, 1, 2, 3), makeSeed({}, {}, 4, 6, 3)), 5.0);
}
