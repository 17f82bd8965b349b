#include "ligand_stages.h"

#include <gtest/gtest.h>

using namespace seedtools;

TEST(PocketSizeRadius, IsHalfThePocketLessTwoWithinThreeAndEightAndAHalf) {
    struct Case {
        float pocketSize;  // Angstrom
        float radius;
    };
    const Case cases[] = {
        {10.0f, 3.0f},  // v = 3 lies on the lower bound
        {20.0f, 8.0f},  {30.0f, 8.5f}, {21.0f, 8.5f},  // v = 8.5 lies on the upper bound
        {10.5f, 3.25f}, {0.0f, 3.0f},  {36.5f, 8.5f},
        {12.3f, 4.15f},  // 4.15 in double, then stored as float
    };
    for (const Case& c : cases) EXPECT_EQ(pocketSizeRadius(c.pocketSize), c.radius) << c.pocketSize;
}
