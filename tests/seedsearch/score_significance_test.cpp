#include "score_significance.h"

#include <gtest/gtest.h>

using namespace seedtools;

TEST(ScoreSignificance, UpperNormalTailAboutTheLineInTheSizeRatio) {
    const ScoreBackground background{0.1, 0.4, 0.05};
    // 20 and 40 seeds: r = 0.5, the line at 0.3.
    struct Case {
        double score;
        double p;
    };
    const Case cases[] = {{0.3, 0.5}, {0.35, 0.15865525393145707}, {0.4, 0.022750131948179209},
                          {0.25, 0.84134474606854293}, {0.3 + 0.05 * 2.3263478740408408, 0.01}};
    for (const Case& c : cases) {
        EXPECT_NEAR(scorePValue(c.score, 20, 40, background), c.p, 1e-12) << c.score;
        EXPECT_EQ(scorePValue(c.score, 20, 40, background), scorePValue(c.score, 40, 20, background));
    }
    // The same score means more between pockets of unequal size.
    EXPECT_LT(scorePValue(0.3, 10, 40, background), scorePValue(0.3, 40, 40, background));
    // No pair, or a pocket without seeds: nothing to read.
    EXPECT_EQ(scorePValue(0.0, 20, 40, background), 1.0);
    EXPECT_EQ(scorePValue(0.5, 0, 0, background), 1.0);
}
