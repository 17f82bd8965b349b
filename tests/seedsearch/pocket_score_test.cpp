#include "pocket_comparison.h"
#include "pocket_score.h"
#include "seed_reader.h"

#include <gtest/gtest.h>

#include <string>

using namespace seedtools;

namespace {

std::vector<SEED> fixture(const std::string& name) {
    std::vector<SEED> seeds;
    readSeed((std::string(TEST_DATA_DIR) + "/seedsearch/" + name).c_str(), seeds);
    return seeds;
}

}  // namespace

TEST(PocketScore, SumOfPairTermsOverTheNorm) {
    // Pair scores 0, 0.25 and 0.5 under T = 1 give terms 1, 0.75, 0.5: 2.25 in all.
    const std::vector<double> scores = {0.0, 0.25, 0.5};
    struct Case {
        ScoreNorm norm;
        double expected;
    };
    for (const Case& c : {Case{ScoreNorm::Larger, 2.25 / 9.0}, Case{ScoreNorm::Mean, 2.25 / 6.5},
                          Case{ScoreNorm::GeometricMean, 2.25 / 6.0}}) {
        ScoreParameters p;
        p.norm = c.norm;
        EXPECT_DOUBLE_EQ(pocketScore(scores, {}, 4, 9, 1.0, p), c.expected) << scoreNormName(c.norm);
        EXPECT_EQ(pocketScore(scores, {}, 4, 9, 1.0, p), pocketScore(scores, {}, 9, 4, 1.0, p));
    }
    // The query norm reads the first count alone, so it is not symmetric.
    ScoreParameters query;
    query.norm = ScoreNorm::Query;
    EXPECT_DOUBLE_EQ(pocketScore(scores, {}, 4, 9, 1.0, query), 2.25 / 4.0);
    EXPECT_DOUBLE_EQ(pocketScore(scores, {}, 9, 4, 1.0, query), 2.25 / 9.0);
    EXPECT_EQ(pocketScore({}, {}, 4, 9, 1.0, ScoreParameters{}), 0.0);
    EXPECT_EQ(pocketScore({0.0, 0.0}, {}, 2, 2, 1.0, ScoreParameters{}), 1.0);
    // A pair score at or beyond the threshold adds nothing.
    EXPECT_EQ(pairTerm(1.0, 1.0), 0.0);
    EXPECT_EQ(pairTerm(1.5, 1.0), 0.0);
}

TEST(PocketScore, PositionsWeighInAsAsked) {
    // Distances 0 and 2 A at scale 2 A: position terms 1 and 1/2.
    ScoreParameters p;
    p.positionWeight = 1.0;
    EXPECT_DOUBLE_EQ(pocketScore({0.0, 0.0}, {0.0, 2.0}, 2, 2, 1.0, p), 0.75);
    p.positionWeight = 0.5;
    EXPECT_DOUBLE_EQ(pocketScore({0.0, 0.0}, {0.0, 2.0}, 2, 2, 1.0, p), (1.0 + 0.75) / 2.0);
}

TEST(PocketComparison, PocketAgainstItsTurnedCopyScoresOne) {
    const std::vector<SEED> a = fixture("site_a.seeds");
    const std::vector<SEED> turned = fixture("collection/a_turned.seeds");
    ScoreParameters withPositions;
    withPositions.positionWeight = 1.0;
    const PocketComparison c = comparePockets(a, turned, MatchSettings{}, withPositions);
    EXPECT_EQ(c.pairs, 4);
    EXPECT_NEAR(c.score, 1.0, 1e-12);
    EXPECT_LT(c.superposition.rmsdA, 1e-9);
    EXPECT_EQ(c.superposition.pairsWithin2A, 4);
    EXPECT_EQ(c.SUM, 0.0);
    // The transform moves the copy back: a 90 degree turn about z.
    EXPECT_NEAR(c.superposition.transform.rotation[0][1], 1.0, 1e-12);
    EXPECT_NEAR(c.superposition.transform.rotation[1][0], -1.0, 1e-12);
}

TEST(PocketComparison, SubsetScoresItsMatchedShare) {
    // Three of the four seeds, the same distances: each pair scores only the
    // histogram difference, which is the report's K, so the score is
    // 3 * (1 - AVG / T) / 4.
    const PocketComparison c = comparePockets(fixture("site_a.seeds"), fixture("collection/a_three.seeds"),
                                              MatchSettings{}, ScoreParameters{});
    EXPECT_EQ(c.pairs, 3);
    EXPECT_GT(c.AVG, 0.0);
    EXPECT_NEAR(c.score, 3.0 * (1.0 - c.AVG) / 4.0, 1e-12);
    EXPECT_NEAR(c.SUM, 3.0 * c.AVG, 1e-12);
}

TEST(PocketComparison, DoesNotDependOnTheOrder) {
    // Equal sizes (the matching's bidder would be the first pocket) and
    // different sizes: every number the same either way round.
    const std::vector<SEED> a = fixture("site_a.seeds");
    std::vector<SEED> b = fixture("collection/a_turned.seeds");
    b[1].proInvs[0][0] += 0.3;
    std::vector<double> farther = b[2].dbtwSeed.toVector();
    farther[3] += 3.0;
    b[2].dbtwSeed = farther;
    const std::vector<SEED> three = fixture("collection/a_three.seeds");
    ScoreParameters p;
    p.positionWeight = 0.5;
    for (const std::vector<SEED>* other : std::vector<const std::vector<SEED>*>{&b, &three}) {
        const PocketComparison ab = comparePockets(a, *other, MatchSettings{}, p);
        const PocketComparison ba = comparePockets(*other, a, MatchSettings{}, p);
        EXPECT_EQ(ab.score, ba.score);
        EXPECT_EQ(ab.pairs, ba.pairs);
        EXPECT_EQ(ab.SUM, ba.SUM);
        EXPECT_EQ(ab.surfaceDistanceGap, ba.surfaceDistanceGap);
        EXPECT_EQ(ab.straightDistanceGap, ba.straightDistanceGap);
        EXPECT_EQ(ab.superposition.rmsdA, ba.superposition.rmsdA);
        EXPECT_EQ(ab.seedsFirst, ba.seedsSecond);
    }
}
