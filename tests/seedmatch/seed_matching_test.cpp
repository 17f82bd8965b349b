#include "seed_matching.h"
#include "seed_fixtures.h"
#include "seedmatch_error.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Rows = std::vector<std::vector<double>>;

// Descriptor weights of seedmatch.
Rows match(const std::vector<SEED>& S1, const std::vector<SEED>& S2, double T, double w1 = 1.0,
           double w2 = 1.0, double w3 = 1.0) {
    Rows rows;
    nModifiedWeightedBipartiteMatching(S1, S2, rows, T, w1, w2, w3, 0.8, 1.4, 0.8, 0.1, 0.2);
    return rows;
}

// Five seeds on a line with distinct shapes and full distance lists; seed 3
// has a shape summing to zero.
std::vector<SEED> linePocket() {
    std::vector<SEED> pocket;
    const std::vector<std::vector<double>> shapes = {
        {1.0, 0.2}, {0.3, 1.5}, {2.0, 2.0}, {0.0, 0.0}, {0.7, 0.1}};
    for (int i = 0; i < 5; ++i) {
        std::vector<double> distances;
        for (int k = 0; k < 5; ++k) distances.push_back(std::abs(i - k) * 2.0);
        pocket.push_back(makeSeed(shapes[static_cast<std::size_t>(i)], distances, 1.5 * i, 0.0, 0.0));
        pocket.back().nHBD = i;
        pocket.back().proInvs[1] = {0.1 * i, 0.5};
    }
    return pocket;
}

}  // namespace

TEST(Matching, PocketAgainstItselfPairsEverySeedWithItself) {
    const std::vector<SEED> pocket = linePocket();
    const Rows rows = match(pocket, pocket, 0.5);
    const Rows expected = {{0, 0, 0.0}, {1, 1, 0.0}, {2, 2, 0.0}, {4, 4, 0.0}};  // seed 3 has no shape
    EXPECT_EQ(rows, expected);
}

TEST(Matching, ThresholdZeroAcceptsNothing) {
    const std::vector<SEED> pocket = linePocket();
    EXPECT_TRUE(match(pocket, pocket, 0.0).empty());
}

TEST(Matching, SeedsWithoutShapeGiveNoRows) {
    std::vector<SEED> flat = linePocket();
    for (SEED& seed : flat) seed.proInvs[0] = {0.0, -1.0};
    EXPECT_TRUE(match(flat, linePocket(), 100.0).empty());
    EXPECT_TRUE(match(linePocket(), flat, 100.0).empty());
    std::vector<SEED> empty = linePocket();
    for (SEED& seed : empty) seed.proInvs[0].clear();
    EXPECT_TRUE(match(empty, empty, 100.0).empty());
}

TEST(Matching, LargerFirstPocketKeepsItsIndicesFirst) {
    const std::vector<SEED> S1 = linePocket();
    // S2 holds S1's seeds 4, 0 and 2 in that order, with their mutual distances.
    std::vector<SEED> S2 = {S1[4], S1[0], S1[2]};
    const int from[3] = {4, 0, 2};
    for (int i = 0; i < 3; ++i) {
        SEED& seed = S2[static_cast<std::size_t>(i)];
        seed.dbtwSeed.clear();
        for (int k = 0; k < 3; ++k) seed.dbtwSeed.push_back(std::abs(from[i] - from[k]) * 2.0);
        seed.nDbtw = 3;
        NeibDis(seed);
    }
    const Rows rows = match(S1, S2, 100.0, 1.0, 0.0, 1.0);
    // One row per S1 seed that was won, in S1 order; the S2 index second.
    const Rows expected = {{0, 1, 0.0}, {2, 2, 0.0}, {4, 0, 0.0}};
    EXPECT_EQ(rows, expected);
    // The same pockets the other way round: now S1 bids, rows come in S2 order.
    const Rows swapped = match(S2, S1, 100.0, 1.0, 0.0, 1.0);
    const Rows expectedSwapped = {{1, 0, 0.0}, {2, 2, 0.0}, {0, 4, 0.0}};
    EXPECT_EQ(swapped, expectedSwapped);
}

TEST(Matching, EqualOffersGoToTheLowerIndex) {
    const std::vector<SEED> bidder = {makeSeed({1.0, 1.0}, {0.0})};
    const std::vector<SEED> twins = {makeSeed({1.0, 1.2}, {0.0, 1.0}), makeSeed({1.0, 1.2}, {1.0, 0.0})};
    EXPECT_EQ(match(bidder, twins, 10.0, 1.0, 0.0, 1.0), (Rows{{0, 0, l2({1.0, 1.0}, {1.0, 1.2})}}));
    // A strictly better second offer is taken, so the first result is the tie rule.
    const std::vector<SEED> better = {twins[0], makeSeed({1.0, 1.1}, {1.0, 0.0})};
    const Rows rows = match(bidder, better, 10.0, 1.0, 0.0, 1.0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], 1.0);
}

TEST(Matching, OutbidSeedBidsAgainForItsNextChoice) {
    // Seed 0 of S1 is equally far from both S2 seeds and takes S2 seed 0 (the
    // lower index); seed 1 of S1 is identical to S2 seed 0 and outbids it, so
    // seed 0 returns to the queue and settles for S2 seed 1.
    const std::vector<SEED> S1 = {makeSeed({3.0, 1.25}, {0.0, 1.0}), makeSeed({1.0, 1.0}, {1.0, 0.0})};
    const std::vector<SEED> S2 = {makeSeed({1.0, 1.0}, {0.0, 1.0}), makeSeed({1.0, 1.5}, {1.0, 0.0})};
    const Rows rows = match(S1, S2, 10.0, 1.0, 0.0, 0.0);
    const double far = std::sqrt(4.0 + 0.0625);
    EXPECT_EQ(rows, (Rows{{1, 0, 0.0}, {0, 1, far}}));
}

TEST(Matching, BidderWithoutAcceptableOfferIsDropped) {
    // Shape distances 0.5 (S1 seed 0) and 2 (S1 seed 1) to the only S2 seed.
    const std::vector<SEED> S1 = {makeSeed({1.5}, {0.0, 1.0}), makeSeed({3.0}, {1.0, 0.0})};
    const std::vector<SEED> S2 = {makeSeed({1.0}, {0.0, 1.0}), makeSeed({9.0}, {1.0, 0.0})};
    EXPECT_EQ(match(S1, S2, 1.0, 1.0, 0.0, 0.0), (Rows{{0, 0, 0.5}}));
    EXPECT_EQ(match(S1, S2, 0.5, 1.0, 0.0, 0.0), Rows{});  // strictly below the threshold
}

TEST(Matching, AppendsToExistingRowsAndRefusesShortDistanceLists) {
    const std::vector<SEED> pocket = linePocket();
    Rows rows = {{7.0, 7.0, 7.0}};
    nModifiedWeightedBipartiteMatching(pocket, pocket, rows, 0.5, 1, 1, 1, 0.8, 1.4, 0.8, 0.1, 0.2);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (std::vector<double>{7.0, 7.0, 7.0}));

    std::vector<SEED> shortLists = pocket;
    shortLists[2].dbtwSeed.pop_back();
    EXPECT_THROW(match(pocket, shortLists, 0.5), SeedmatchError);
    EXPECT_THROW(match(shortLists, pocket, 0.5), SeedmatchError);
}

TEST(AvgRP, MeasuresDistancePreservationOverRowPairs) {
    // S1 seeds at x = 0, 3, 10; S2 seeds at x = 0, 4, 10 (surface distances 1 apart per Angstrom, rounded).
    const std::vector<SEED> S1 = {makeSeed({1}, {0, 3, 10}, 0), makeSeed({1}, {3, 0, 7}, 3),
                                  makeSeed({1}, {10, 7, 0}, 10)};
    const std::vector<SEED> S2 = {makeSeed({1}, {0, 5, 10}, 0), makeSeed({1}, {5, 0, 6}, 4),
                                  makeSeed({1}, {10, 6, 0}, 10)};
    const Rows rows = {{0, 0, 0.1}, {1, 1, 0.2}, {2, 2, 0.3}};
    // Euclidean: |3 - 4|, |10 - 10|, |7 - 6| -> 2/3; surface: |3 - 5|, 0, |7 - 6| -> 1.
    EXPECT_EQ(ComputeAvgRP(S1, S2, rows), 2.0 / 3.0);
    EXPECT_EQ(nComputeAvgRP(S1, S2, rows), 1.0);
    // A row scored -1 takes no part.
    const Rows withUnscored = {{0, 0, 0.1}, {1, 1, -1.0}, {2, 2, 0.3}};
    EXPECT_EQ(ComputeAvgRP(S1, S2, withUnscored), 0.0);
    EXPECT_EQ(nComputeAvgRP(S1, S2, withUnscored), 0.0);

    for (const Rows& few : {Rows{}, Rows{{1, 2, 0.5}}, Rows{{0, 0, -1.0}, {1, 1, 0.2}}}) {
        EXPECT_EQ(ComputeAvgRP(S1, S2, few), 4.0);
        EXPECT_EQ(nComputeAvgRP(S1, S2, few), 4.0);
    }
    EXPECT_THROW(ComputeAvgRP(S1, S2, Rows{{0, 0, 0.1}, {3, 1, 0.2}}), SeedmatchError);
}
