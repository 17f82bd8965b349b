#include "fatal_error.h"
#include "seed_matching.h"
#include "seed_fixtures.h"
#include "grid/scratch_dir.h"
#include "match_report.h"
#include "seed_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <utility>

using namespace seedtools;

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

// The auction exactly as written down: working copies, and seedDist, pcal
// and rpd called afresh for every candidate of every bid. `reachedBidCap`
// tells whether the bids ran out before the queue.
Rows referenceMatching(const std::vector<SEED>& S1, const std::vector<SEED>& S2, double T, double w1, double w2,
                       double w3, bool* reachedBidCap = nullptr) {
    const bool aIsS1 = S1.size() <= S2.size();
    const std::vector<SEED> A = aIsS1 ? S1 : S2;
    const std::vector<SEED> B = aIsS1 ? S2 : S1;
    const int nA = static_cast<int>(A.size()), nB = static_cast<int>(B.size());
    std::vector<double> price(B.size(), 0.0), pairScore(B.size(), -1.0);
    std::vector<int> owner(B.size(), -1);
    const double eps = 1.0 / (nB + 1);
    std::deque<int> queue;
    for (int i = 0; i < nA; ++i) queue.push_back(i);
    int bids = 0;
    while (!queue.empty() && bids < 30 * nA) {
        ++bids;
        const int a = queue.front();
        queue.pop_front();
        if (isZero(A[a]) == 1) continue;
        double best = -9999.0, bestScore = 999999.0;
        int bestJ = -1;
        for (int j = 0; j < nB; ++j) {
            if (isZero(B[j]) == 1) continue;
            const double D = aIsS1 ? seedDist(A[a], B[j], 0.8, 1.4, 0.8, 0.1, 0.2)
                                   : seedDist(B[j], A[a], 0.8, 1.4, 0.8, 0.1, 0.2);
            const double N = pcal(A[a], B[j], static_cast<int>(S1.size()));
            const double P = rpd(A, B, a, j, owner, 20);
            const double score = (w1 * D + w2 * N) + w3 * P;
            const double net = (999999.0 - score) - price[j];
            if (net > best) {
                bestJ = j;
                best = net;
                bestScore = score;
            }
        }
        if (!(best >= 0 && bestScore < T)) continue;
        pairScore[bestJ] = bestScore;
        if (owner[bestJ] != -1) queue.push_back(owner[bestJ]);
        owner[bestJ] = a;
        price[bestJ] += eps;
    }
    if (reachedBidCap) *reachedBidCap = !queue.empty();
    Rows rows;
    for (int k = 0; k < nB; ++k) {
        if (owner[k] == -1) continue;
        rows.push_back({static_cast<double>(aIsS1 ? owner[k] : k), static_cast<double>(aIsS1 ? k : owner[k]),
                        pairScore[k]});
    }
    return rows;
}

// Seeds at random positions with surface distances of about 1.5 steps per
// Angstrom, random descriptors and counts; seeds 3, 11, 19 ... have no shape.
std::vector<SEED> randomPocket(std::mt19937& random, int n) {
    std::uniform_real_distribution<double> coordinate(0.0, 15.0), value(0.0, 0.4);
    std::uniform_int_distribution<int> count(0, 12);
    std::vector<SEED> pocket(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < pocket.size(); ++i) {
        SEED& seed = pocket[i];
        seed.x = coordinate(random);
        seed.y = coordinate(random);
        seed.z = coordinate(random);
        const std::size_t lengths[6] = {6, 12, 6, 12, 12, 6};
        for (std::size_t k = 0; k < 6; ++k) {
            for (std::size_t v = 0; v < lengths[k]; ++v) seed.proInvs[k].push_back(value(random));
        }
        if (i % 8 == 3) seed.proInvs[0].assign(6, 0.0);
        seed.nHBD = count(random);
        seed.nHBA = count(random);
        seed.nAROM = count(random);
    }
    for (SEED& seed : pocket) {
        for (const SEED& other : pocket) {
            seed.dbtwSeed.push_back(std::round(1.5 * seedSeparation(seed, other)));
        }
        seed.nDbtw = n;
        NeibDis(seed);
    }
    return pocket;
}

// Seeds built to tie: descriptor values, counts and distances from a few
// steps, every third seed a copy of the one before, some without shape.
std::vector<SEED> tiedPocket(std::mt19937& random, int n) {
    std::uniform_int_distribution<int> step(0, 2), coin(0, 2), far(0, 6);
    std::vector<SEED> pocket(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < pocket.size(); ++i) {
        SEED& seed = pocket[i];
        if (i % 3 == 2) {
            seed = pocket[i - 1];
            continue;
        }
        seed.x = step(random);
        seed.y = step(random);
        for (std::size_t k = 0; k < 6; ++k) {
            for (std::size_t v = 0; v < 3; ++v) seed.proInvs[k].push_back(0.25 * step(random));
        }
        if (coin(random) == 0) seed.proInvs[0].assign(3, 0.0);
        seed.nHBD = step(random);
        seed.nAROM = step(random);
    }
    for (std::size_t i = 0; i < pocket.size(); ++i) {
        for (std::size_t k = 0; k < pocket.size(); ++k) {
            pocket[i].dbtwSeed.push_back(i == k ? 0.0 : k < i ? pocket[k].dbtwSeed[i] : 2.0 * far(random));
        }
        pocket[i].nDbtw = n;
        NeibDis(pocket[i]);
    }
    return pocket;
}

// The distances of every `every`-th seed moved by `offset` off the whole
// 16-bit steps, so that those seeds hold them as floats or doubles; `every` =
// 2 gives a pocket of two forms.
std::vector<SEED> offSteps(std::vector<SEED> pocket, double offset, std::size_t every) {
    for (std::size_t i = 0; i < pocket.size(); i += every) {
        std::vector<double> moved = pocket[i].dbtwSeed.toVector();
        for (double& distance : moved) distance += offset;
        pocket[i].dbtwSeed = moved;
        NeibDis(pocket[i]);
    }
    return pocket;
}

// Every number of the rows with all its digits.
std::string printedRows(const Rows& rows) {
    std::string text;
    char buffer[128];
    for (const std::vector<double>& row : rows) {
        std::snprintf(buffer, sizeof buffer, "%.17g %.17g %.17g\n", row[0], row[1], row[2]);
        text += buffer;
    }
    return text;
}

// The rows and the two averages the report derives from them, every number
// with all its digits, then the report itself.
std::string printedResult(const std::vector<SEED>& S1, const std::vector<SEED>& S2, const Rows& rows, double w1,
                          double w2) {
    std::string text = printedRows(rows);
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%.17g %.17g\n", meanSurfaceDistanceGap(S1, S2, rows), meanStraightDistanceGap(S1, S2, rows));
    text += buffer;
    std::ostringstream report;
    evaluateMatch(S1, S2, rows, w1, w2, 0.8, 1.4, 0.8, 0.1, 0.2, report);
    return text + report.str();
}

// A gzipped seed file of the test data, unpacked into `scratch` and read.
std::vector<SEED> readPocket(const ScratchDir& scratch, const std::string& name) {
    const std::string path = scratch.file(name);
    const std::string command = "gzip -dc '" + fixturePath(name) + ".gz' > '" + path + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("cannot unpack: " + command);
    std::vector<SEED> pocket;
    readSeed(path.c_str(), pocket);
    return pocket;
}

}  // namespace

TEST(Matching, AgreesWithTheAuctionAsWrittenDownOnRandomPockets) {
    // Weights (w1, w2, w3): w3 >= 0 takes the bounded search, w3 < 0 the full
    // sweep; -0.0 counts as not negative.
    const double weights[][3] = {{1, 1, 1}, {1, 0.5, 2}, {0.7, 1.3, 40}, {1, 1, 0}, {1, 1, -0.0},
                                 {1, 1, -1}, {-1, 1, 1}, {0, 0, 1},       {1, -2, -3}};
    const double thresholds[] = {0.5, 2.5, 10.0, 1e9};
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> size(1, 15), pick(0, 35);
    int cappedRuns = 0;
    for (int trial = 0; trial < 400; ++trial) {
        int n1 = size(random);
        const int n2 = trial % 5 == 0 ? n1 : size(random);
        const bool tied = trial % 2 == 0;
        std::vector<SEED> S1 = tied ? tiedPocket(random, n1) : randomPocket(random, n1);
        std::vector<SEED> S2 = tied ? tiedPocket(random, n2) : randomPocket(random, n2);
        // A third of the cases with distances that are not whole 16-bit steps:
        // half steps (floats) in every other seed of S2, or every seed of S1
        // beyond 16 bits and without a float that holds it (doubles).
        if (trial % 3 == 1) S2 = offSteps(S2, 0.5, 2);
        if (trial % 3 == 2) {
            S1 = offSteps(S1, 70000.1, 1);
            ASSERT_EQ(S1[0].dbtwSeed.form(), SurfaceDistances::Form::Doubles);
        }
        if (trial % 3 == 1) {
            ASSERT_EQ(S2[0].dbtwSeed.form(), SurfaceDistances::Form::Floats);
        }
        const int choice = pick(random);
        const double* w = weights[choice % 9];
        const double T = thresholds[choice / 9];
        bool capped = false;
        const Rows expected = referenceMatching(S1, S2, T, w[0], w[1], w[2], &capped);
        cappedRuns += capped;
        EXPECT_EQ(printedResult(S1, S2, match(S1, S2, T, w[0], w[1], w[2]), w[0], w[1]),
                  printedResult(S1, S2, expected, w[0], w[1]))
            << "trial " << trial << ": " << n1 << " x " << n2 << ", w " << w[0] << " " << w[1] << " " << w[2]
            << ", T " << T;
    }
    // Some of the cases must run into the bid cap, where outbidding never settles.
    EXPECT_GT(cappedRuns, 0);
}

TEST(Matching, AgreesWithTheAuctionAsWrittenDownOnRealPocketsThatReachTheBidCap) {
    // The whole surfaces of the two examples with a seed every 10 grid steps
    // (seeddesc -si 10 -vis, no ligand), 143 and 144 seeds: their many alike
    // seeds outbid each other until the bids run out.
    const ScratchDir scratch;
    const std::vector<SEED> dmso = readPocket(scratch, "fkbp_dmso_whole_si10.seed"),
                            dss = readPocket(scratch, "fkbp_dss_whole_si10.seed");
    struct Case {
        double w1, w2, w3, T;
        bool capped;
    };
    const Case cases[] = {{1, 1, 1, 10, true}, {1, 1, 0, 5, true},  {1, 1, 3, 5, true},
                          {1, 1, -1, 10, true}, {1, 1, 1, 1, false}, {1, 1, 10, 2, false}};
    for (const Case& c : cases) {
        for (const auto& [S1, S2] : {std::pair{&dmso, &dss}, std::pair{&dss, &dmso}}) {
            bool capped = false;
            const Rows expected = referenceMatching(*S1, *S2, c.T, c.w1, c.w2, c.w3, &capped);
            EXPECT_EQ(capped, c.capped);
            EXPECT_EQ(printedResult(*S1, *S2, match(*S1, *S2, c.T, c.w1, c.w2, c.w3), c.w1, c.w2),
                      printedResult(*S1, *S2, expected, c.w1, c.w2))
                << S1->size() << " x " << S2->size() << ", w3 " << c.w3 << ", T " << c.T;
        }
    }
}

TEST(Matching, RealPocketsWithHalvedDistancesPairAsWithWholeSteps) {
    // Halving every surface distance halves every rpd exactly (a power of two),
    // so with twice w3 and no histogram weight every score is the same number.
    // The halved lists hold half steps and are held as floats, most of them:
    // seeds whose distances are all even keep whole steps.
    const ScratchDir scratch;
    const std::vector<SEED> dmso = readPocket(scratch, "fkbp_dmso_whole_si10.seed"),
                            dss = readPocket(scratch, "fkbp_dss_whole_si10.seed");
    auto halved = [](std::vector<SEED> pocket) {
        for (SEED& seed : pocket) {
            std::vector<double> half = seed.dbtwSeed.toVector();
            for (double& distance : half) distance /= 2;
            seed.dbtwSeed = half;
        }
        return pocket;
    };
    const std::vector<SEED> fracDmso = halved(dmso), fracDss = halved(dss);
    ASSERT_TRUE(dmso[0].dbtwSeed.holdsSteps());
    ASSERT_FALSE(fracDmso[0].dbtwSeed.holdsSteps());
    ASSERT_FALSE(fracDss[0].dbtwSeed.holdsSteps());
    for (const double w3 : {1.0, 3.0, 0.0, -1.0}) {
        for (const double T : {1.0, 10.0}) {
            EXPECT_EQ(printedRows(match(fracDmso, fracDss, T, 1, 0, 2 * w3)), printedRows(match(dmso, dss, T, 1, 0, w3)))
                << "w3 " << w3 << ", T " << T;
            EXPECT_EQ(printedRows(match(fracDss, fracDmso, T, 1, 0, 2 * w3)), printedRows(match(dss, dmso, T, 1, 0, w3)))
                << "w3 " << w3 << ", T " << T;
        }
    }
}

TEST(Matching, AgreesWithTheAuctionAsWrittenDown) {
    std::mt19937 random(20240611);
    struct Case {
        int n1, n2;
        double T, w1, w2, w3;
    };
    const Case cases[] = {
        {12, 15, 10.0, 1.0, 1.0, 1.0}, {15, 12, 10.0, 1.0, 1.0, 1.0}, {14, 14, 3.0, 1.0, 0.5, 2.0},
        {20, 9, 2.5, 0.7, 1.3, 5.0},  {9, 25, 1e9, 1.0, 1.0, 40.0}, {1, 6, 10.0, 1.0, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        const std::vector<SEED> S1 = randomPocket(random, c.n1), S2 = randomPocket(random, c.n2);
        const Rows expected = referenceMatching(S1, S2, c.T, c.w1, c.w2, c.w3);
        EXPECT_FALSE(expected.empty()) << c.n1 << " x " << c.n2;
        EXPECT_EQ(match(S1, S2, c.T, c.w1, c.w2, c.w3), expected) << c.n1 << " x " << c.n2;
    }
}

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

TEST(Matching, CumulativeHistogramsEnterThePairScores) {
    // One seed each, the same shape; the other seed of each pocket lies 2 and 5
    // steps away. Weight 1 on the histograms only: the accepted pair's score
    // is the histogram distance in the form asked for.
    const std::vector<SEED> S1 = {makeSeed({1.0}, {0.0, 2.0}), makeSeed({1.0}, {2.0, 0.0})};
    const std::vector<SEED> S2 = {makeSeed({1.0}, {0.0, 5.0}), makeSeed({1.0}, {5.0, 0.0})};
    for (NeighbourHistogram form : {NeighbourHistogram::Binned, NeighbourHistogram::Cumulative}) {
        Rows rows;
        nModifiedWeightedBipartiteMatching(S1, S2, rows, 10.0, 0.0, 1.0, 0.0, 0.8, 1.4, 0.8, 0.1, 0.2,
                                           AuctionProgress(), form);
        ASSERT_EQ(rows.size(), 2u);
        for (const std::vector<double>& row : rows) {
            EXPECT_EQ(row[2], histogramDistance(S1[static_cast<std::size_t>(row[0])],
                                                S2[static_cast<std::size_t>(row[1])], form));
        }
        // The other seed three bins apart: the running sums differ by a half in three bins.
        EXPECT_NEAR(rows[0][2], form == NeighbourHistogram::Binned ? std::sqrt(0.5) : std::sqrt(3 * 0.25), 1e-15);
    }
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
    EXPECT_THROW(match(pocket, shortLists, 0.5), FatalError);
    try {
        match(shortLists, pocket, 0.5);
        ADD_FAILURE() << "a short distance list was matched";
    } catch (const FatalError& error) {
        EXPECT_EQ(error.message, "First pocket: seed 2 has " + std::to_string(pocket.size() - 1) + " distances, fewer than the " +
                                     std::to_string(pocket.size()) + " seeds of its pocket\n");
        EXPECT_EQ(error.status, 1);
    }
}

TEST(AvgRP, MeasuresDistancePreservationOverRowPairs) {
    // S1 seeds at x = 0, 3, 10; S2 seeds at x = 0, 4, 10 (surface distances 1 apart per Angstrom, rounded).
    const std::vector<SEED> S1 = {makeSeed({1}, {0, 3, 10}, 0), makeSeed({1}, {3, 0, 7}, 3),
                                  makeSeed({1}, {10, 7, 0}, 10)};
    const std::vector<SEED> S2 = {makeSeed({1}, {0, 5, 10}, 0), makeSeed({1}, {5, 0, 6}, 4),
                                  makeSeed({1}, {10, 6, 0}, 10)};
    const Rows rows = {{0, 0, 0.1}, {1, 1, 0.2}, {2, 2, 0.3}};
    // Euclidean: |3 - 4|, |10 - 10|, |7 - 6| -> 2/3; surface: |3 - 5|, 0, |7 - 6| -> 1.
    EXPECT_EQ(meanStraightDistanceGap(S1, S2, rows), 2.0 / 3.0);
    EXPECT_EQ(meanSurfaceDistanceGap(S1, S2, rows), 1.0);
    // A row scored -1 takes no part.
    const Rows withUnscored = {{0, 0, 0.1}, {1, 1, -1.0}, {2, 2, 0.3}};
    EXPECT_EQ(meanStraightDistanceGap(S1, S2, withUnscored), 0.0);
    EXPECT_EQ(meanSurfaceDistanceGap(S1, S2, withUnscored), 0.0);

    for (const Rows& few : {Rows{}, Rows{{1, 2, 0.5}}, Rows{{0, 0, -1.0}, {1, 1, 0.2}}}) {
        EXPECT_EQ(meanStraightDistanceGap(S1, S2, few), 4.0);
        EXPECT_EQ(meanSurfaceDistanceGap(S1, S2, few), 4.0);
    }
    EXPECT_THROW(meanStraightDistanceGap(S1, S2, Rows{{0, 0, 0.1}, {3, 1, 0.2}}), FatalError);
}
