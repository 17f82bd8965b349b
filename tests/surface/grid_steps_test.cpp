/*
 * Compares roundHalfAway with std::lround, first on chosen edge values and then on repeatable
 * random ones.
 */
#include "grid_steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace seedtools;

TEST(RoundHalfAway, AgreesWithTheLibraryAtHalvesAroundThemAndBeyondItsShortRange) {
    // The largest double under 0.5 must round to 0, but adding 0.5 to it already gives 1.0 in
    // double arithmetic.
    const double below = std::nextafter(0.5, 0.0);
    const double cases[] = {0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 29.5, -30.5, below, -below,
                            std::nextafter(30.5, 0.0), std::nextafter(-29.5, 0.0), 4503599627370495.5,
                            2147483647.5, 2147483648.0, -2147483648.5, 1e300, -1e300};
    for (double x : cases) EXPECT_EQ(roundHalfAway(x), std::lround(x)) << x;

    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> direction(-1.0, 1.0);
    std::uniform_int_distribution<int> half(-62, 61);
    for (int i = 0; i < 200000; ++i) {
        // Cell positions as the pocket search forms them, and values a few
        // units in the last place from a half.
        const double u = direction(random) * 30.0;
        // Even draws give halves, odd ones whole numbers: -62 becomes -30.5 and 61 becomes 31.
        const double nearHalf = half(random) / 2.0 + 0.5;
        const double shifted = std::nextafter(nearHalf, i % 2 == 0 ? 100.0 : -100.0);
        for (double x : {u, nearHalf, shifted}) ASSERT_EQ(roundHalfAway(x), std::lround(x)) << x;
    }
}
