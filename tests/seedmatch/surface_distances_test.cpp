#include "surface_distances.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace seedtools;

namespace {

// The same doubles bit for bit: -0 and 0 differ, as the file's text does.
bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (std::memcmp(&a[k], &b[k], sizeof(double)) != 0) return false;
    }
    return true;
}

}  // namespace

TEST(SurfaceDistances, GivesBackEveryValueAsWrittenInEitherForm) {
    using Form = SurfaceDistances::Form;
    struct Case {
        std::vector<double> values;
        Form form;
    };
    const Case cases[] = {
        {{}, Form::Steps},
        {{0, 1, 2, 40, 65535}, Form::Steps},
        {{0, 3, 65536}, Form::Floats},  // one step too many, after steps
        {{2.5, 1, 0}, Form::Floats},    // a fraction first
        {{4, 7, 0.5, 9}, Form::Floats},
        {{0, -1, 3}, Form::Floats},
        {{1, -0.0, 2}, Form::Floats},  // -0 is not the step 0
        {{3, 0.5, 0.1, 2}, Form::Doubles},  // 0.1 is no float: steps, floats, then doubles
        {{12, 1e300, 3}, Form::Doubles},
        {{4.9e-324, 0.25}, Form::Doubles},
        {{16777217, 1}, Form::Doubles},  // 2^24 + 1
        {{65535.5, 1}, Form::Floats},
    };
    for (const Case& c : cases) {
        const SurfaceDistances held(c.values);
        EXPECT_EQ(held.form(), c.form) << "case of " << c.values.size() << " values";
        EXPECT_TRUE(sameBits(held.toVector(), c.values));
        ASSERT_EQ(held.size(), c.values.size());
        for (std::size_t k = 0; k < c.values.size(); ++k) {
            EXPECT_EQ(std::signbit(held[k]), std::signbit(c.values[k]));
            EXPECT_EQ(held[k], c.values[k]);
        }
        // Value by value, as the readers fill it, with room asked first.
        SurfaceDistances pushed;
        pushed.reserve(c.values.size());
        for (double value : c.values) pushed.push_back(value);
        EXPECT_TRUE(sameBits(pushed.toVector(), c.values));
        EXPECT_EQ(pushed.form(), c.form);
    }
}

TEST(SurfaceDistances, ComparesByValueLikeAVectorOfDoubles) {
    const std::vector<std::vector<double>> lists = {
        {}, {0}, {0, 1}, {0, 1.5}, {0, 2}, {0, 70000}, {0, 0.1}, {1}, {-1, 5}, {3, 2, 1}, {3, 2, 1.0}};
    for (const std::vector<double>& a : lists) {
        for (const std::vector<double>& b : lists) {
            EXPECT_EQ(SurfaceDistances(a) == SurfaceDistances(b), a == b);
            EXPECT_EQ(SurfaceDistances(a) < SurfaceDistances(b), a < b);
        }
    }
    // A list held as steps against the same values held as doubles.
    SurfaceDistances widened{4, 0.1};
    widened.pop_back();
    widened.push_back(2);
    EXPECT_EQ(widened.form(), SurfaceDistances::Form::Doubles);
    EXPECT_EQ(widened, (SurfaceDistances{4, 2}));
    EXPECT_FALSE(widened < SurfaceDistances({4, 2}));
    widened.clear();
    EXPECT_TRUE(widened.empty());
    EXPECT_TRUE(widened.holdsSteps());
}
