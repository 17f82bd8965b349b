/*
 * Checks the moments of voxel grids against closed forms, against direct integration within a
 * tolerance, and against a dense separable evaluation bit for bit. Both references take the grid
 * as a flat array with x varying fastest, then y, then z, so a mistake in axis order shows up on
 * grids with uneven sides. Further tests cover reuse, copying and refusal of an empty grid, and
 * exact values of the binomials and of products of consecutive integers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "binomial.h"
#include "factorial.h"
#include "fatal_error.h"
#include "scaled_geometrical_moments.h"
#include "voxel_grid.h"

using namespace seedtools;

namespace {

// The tolerance is relative to b when |b| exceeds 1 and absolute below that: with tol 1e-12, b =
// 200 allows 2e-10, while b = 0.001 still allows 1e-12. A NaN on either side makes the comparison
// false.
bool closeRelative(double a, double b, double tol)
{
    return std::fabs(a - b) <= tol * std::max(std::fabs(b), 1.0);
}

// M(i, j, k) straight from its definition: every voxel's monomial integral
// from explicit powers of the cube's corners.
double directMoment(const std::vector<double>& values, int X, int Y, int Z, const double centre[3], double scale,
                    int i, int j, int k)
{
    // Voxel v fills the space from edge v to edge v + 1. With centre 2.7 and scale 0.37, voxel 2
    // runs from -0.259 to 0.111.
    auto edge = [&](int axis, int v) { return (v - centre[axis]) * scale; };
    // Leaves out the division by power + 1; the return statement makes up for it once for all
    // three axes.
    auto cubeIntegral = [&](int axis, int v, int power) {
        return std::pow(edge(axis, v + 1), power + 1) - std::pow(edge(axis, v), power + 1);
    };
    double sum = 0.0;
    for (int z = 0; z < Z; ++z) {
        for (int y = 0; y < Y; ++y) {
            for (int x = 0; x < X; ++x) {
                const double f = values[x + X * (y + Y * z)];
                if (f != 0.0) {
                    sum += f * cubeIntegral(0, x, i) * cubeIntegral(1, y, j) * cubeIntegral(2, z, k);
                }
            }
        }
    }
    return sum / ((i + 1) * (j + 1) * (k + 1));
}

// The separable evaluation with every difference kept, line by line: the
// same products and sums in the same order as the moments are defined to be
// formed, without leaving anything out.
std::vector<double> denseMoments(const std::vector<double>& values, int X, int Y, int Z, const double centre[3],
                                 double scale, int order)
{
    const int dims[3] = {X, Y, Z};
    std::vector<double> samples[3];
    for (int a = 0; a < 3; ++a) {
        // A line of n voxels has n + 1 edges, hence the <= bound. The form of the expression
        // matters because results are compared by bits: (v - centre) * scale can round
        // differently.
        for (int v = 0; v <= dims[a]; ++v) samples[a].push_back(static_cast<double>(v) * scale + -centre[a] * scale);
    }
    // Turns n voxel values into n + 1 edge weights, so that summing value times (right edge power
    // - left edge power) becomes one sum of weight times edge power. For {2, 5} the weights are
    // {-2, -3, 5}. Needs n of at least 1.
    const auto diffs = [](const double* in, int n) {
        std::vector<double> out(n + 1);
        out[0] = -in[0];
        for (int v = 1; v < n; ++v) out[v] = in[v - 1] - in[v];
        out[n] = in[n - 1];
        return out;
    };
    // Multiplies the weights by the edge positions in place, so each further call on the same
    // vector yields the next power. With weights {-2, -3, 5} and edges {0, 1, 2} the first call
    // returns 7 and the second 17, which is 2 * 1 + 5 * 3.
    const auto raise = [](std::vector<double>& diff, const std::vector<double>& s) {
        double sum = 0.0;
        for (size_t v = 0; v < diff.size(); ++v) {
            diff[v] *= s[v];
            sum += diff[v];
        }
        return sum;
    };
    std::vector<std::vector<double>> rows;
    // Row r is y + Y * z. The rows are built once and keep their accumulated x power through the
    // whole loop over i, so they must not be rebuilt inside it.
    for (int r = 0; r < Y * Z; ++r) rows.push_back(diffs(&values[static_cast<size_t>(r) * X], X));
    std::vector<double> table(ScaledGeometricalMoments::MomentCount(order));
    for (int i = 0; i <= order; ++i) {
        std::vector<double> rowSums;
        for (std::vector<double>& row : rows) rowSums.push_back(raise(row, samples[0]));
        std::vector<std::vector<double>> planes;
        // The row sums change with i, so the y weights start afresh here, as the z weights do for
        // each j. Each plane reads Y consecutive sums beginning at z * Y.
        for (int z = 0; z < Z; ++z) planes.push_back(diffs(&rowSums[static_cast<size_t>(z) * Y], Y));
        for (int j = 0; j <= order - i; ++j) {
            std::vector<double> planeSums;
            for (std::vector<double>& plane : planes) planeSums.push_back(raise(plane, samples[1]));
            std::vector<double> line = diffs(planeSums.data(), Z);
            for (int k = 0; k <= order - i - j; ++k) {
                // By this point the weights have been raised i + 1, j + 1 and k + 1 times, the
                // powers of the integrated monomial, which is why the divisor has those three
                // factors.
                table[ScaledGeometricalMoments::MomentIndex(i, j, k, order)] =
                    raise(line, samples[2]) / static_cast<double>((i + 1) * (j + 1) * (k + 1));
            }
        }
    }
    return table;
}

// Comparing bits separates 0.0 from -0.0, which == treats as equal, and lets identical NaNs match,
// which == never does.
unsigned long long bitsOf(double v)
{
    unsigned long long bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

}  // namespace

TEST(ScaledGeometricalMoments, SingleUnitVoxelAtOriginIntegratesMonomialsOverTheUnitCube)
{
    const double voxel = 1.0;
    ScaledGeometricalMoments moments(&voxel, 1, 0.0, 0.0, 0.0, 1.0, 8);
    ASSERT_EQ(moments.GetOrder(), 8);
    for (int i = 0; i <= 8; ++i) {
        for (int j = 0; i + j <= 8; ++j) {
            for (int k = 0; i + j + k <= 8; ++k) {
                // The integral of x^i over [0, 1] is 1 / (i + 1), so for example M(1, 2, 0) is 1 /
                // (2 * 3 * 1) = 1/6.
                EXPECT_DOUBLE_EQ(moments.GetMoment(i, j, k), 1.0 / ((i + 1) * (j + 1) * (k + 1)))
                    << "M(" << i << ", " << j << ", " << k << ")";
            }
        }
    }
}

TEST(ScaledGeometricalMoments, CentredBlockOfOnesHasVanishingOddMoments)
{
    const std::vector<double> block(8, 1.0);
    // Centring at 1 puts the block on [-1, 1] along each axis. M(2, 0, 0) is then 2/3 * 2 * 2 =
    // 8/3. The edges -1, 0 and 1 are exact, so odd powers cancel to exactly zero and can be tested
    // without a tolerance.
    ScaledGeometricalMoments moments(block.data(), 2, 1.0, 1.0, 1.0, 1.0, 6);
    EXPECT_DOUBLE_EQ(moments.GetMoment(0, 0, 0), 8.0);
    EXPECT_DOUBLE_EQ(moments.GetMoment(2, 0, 0), 8.0 / 3.0);
    EXPECT_DOUBLE_EQ(moments.GetMoment(0, 2, 0), 8.0 / 3.0);
    EXPECT_DOUBLE_EQ(moments.GetMoment(0, 0, 2), 8.0 / 3.0);
    EXPECT_DOUBLE_EQ(moments.GetMoment(2, 2, 2), 8.0 / 27.0);
    for (int i = 0; i <= 6; ++i) {
        for (int j = 0; i + j <= 6; ++j) {
            for (int k = 0; i + j + k <= 6; ++k) {
                if (i % 2 == 1 || j % 2 == 1 || k % 2 == 1) {
                    EXPECT_EQ(moments.GetMoment(i, j, k), 0.0) << "M(" << i << ", " << j << ", " << k << ")";
                }
            }
        }
    }
}

TEST(ScaledGeometricalMoments, OrderZeroGivesTheSumOfValues)
{
    const std::vector<double> values = {0.5, -2.0, 3.25, 0.0, 1.0, 4.0, 0.0, 2.5};
    ScaledGeometricalMoments moments;
    moments.Init(values.data(), 2, 2, 2, 0.3, -0.7, 1.1, 0.25, 0);
    ASSERT_EQ(moments.GetOrder(), 0);
    // Every voxel is a cube of volume scale^3.
    EXPECT_DOUBLE_EQ(moments.GetMoment(0, 0, 0), 9.25 * 0.25 * 0.25 * 0.25);
}

// Different sizes per axis, a centre off the grid and a scale: each axis must
// use its own samples, and the first axis must be the fastest-varying one.
TEST(ScaledGeometricalMoments, AgreeWithDirectIntegrationOnUnevenGrid)
{
    const int X = 5, Y = 3, Z = 4;
    std::vector<double> values(X * Y * Z);
    TestRandom random(7);
    for (double& value : values) {
        value = random.next() < 0.3 ? 0.0 : 2.0 * random.next() - 0.5;
    }
    const double centre[3] = {2.7, 1.2, 1.9};
    const double scale = 0.37;
    const int order = 9;
    ScaledGeometricalMoments moments;
    moments.Init(values.data(), X, Y, Z, centre[0], centre[1], centre[2], scale, order);
    for (int i = 0; i <= order; ++i) {
        for (int j = 0; i + j <= order; ++j) {
            for (int k = 0; i + j + k <= order; ++k) {
                const double expected = directMoment(values, X, Y, Z, centre, scale, i, j, k);
                // The reference uses pow on each edge and a different order of summation, so only
                // closeness can be asked for here, not equal bits.
                EXPECT_PRED3(closeRelative, moments.GetMoment(i, j, k), expected, 1e-12)
                    << "M(" << i << ", " << j << ", " << k << ")";
            }
        }
    }
}

// Grids as the local cubes are: mostly empty lines, runs of equal values,
// zeros of both signs; and grids whose samples are not finite or that hold
// NaN. Every moment must have the bits of the evaluation that keeps every
// difference.
TEST(ScaledGeometricalMoments, LeavingOutZeroDifferencesChangesNoBit)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        int X, Y, Z;
        double fill;        // share of voxels set
        double levels;      // 0: a value from [-1, 2); else one of that many levels
        double special;     // value put at one voxel (0: none)
        double scale;
        int order;
    };
    const Case cases[] = {
        {9, 9, 9, 0.1, 1, 0.0, 0.21, 12},      {9, 9, 9, 0.3, 3, 0.0, 0.17, 15},
        {7, 5, 6, 0.5, 0, 0.0, 0.4, 9},        {9, 9, 9, 0.2, 2, -0.0, 0.2, 10},
        {6, 6, 6, 0.0, 1, 0.0, 0.3, 6},        {6, 6, 6, 0.2, 1, nan, 0.3, 6},
        {6, 6, 6, 0.2, 0, inf, 0.3, 6},        {6, 6, 6, 0.2, 1, 0.0, inf, 6},
        {6, 6, 6, 0.2, 1, 0.0, nan, 6},        {1, 1, 1, 1.0, 1, 0.0, 1.0, 4},
    };
    TestRandom random(11);
    for (const Case& c : cases) {
        std::vector<double> values(static_cast<size_t>(c.X) * c.Y * c.Z, 0.0);
        for (double& v : values) {
            if (random.next() >= c.fill) continue;
            // One level gives only -1, two give -1 or 0, and three give -1, 0 or 1. Few levels
            // produce runs of equal neighbours, whose differences are zero.
            v = c.levels == 0 ? 3.0 * random.next() - 1.0 : std::floor(random.next() * c.levels) - 1.0;
            // A set voxel that comes out as zero becomes -0.0 while unset voxels stay +0.0, so
            // both signs occur in one grid.
            if (v == 0.0) v = -0.0;
        }
        // -0.0 compares equal to 0.0, so the sign bit is needed to tell it from "none"; NaN passes
        // the first test. In a 9x9x9 grid the index is 364, the middle voxel (4, 4, 4).
        if (c.special != 0.0 || std::signbit(c.special)) values[values.size() / 2] = c.special;
        const double centre[3] = {c.X * 0.45, c.Y * 0.55, c.Z * 0.5};
        ScaledGeometricalMoments moments;
        moments.Init(values.data(), c.X, c.Y, c.Z, centre[0], centre[1], centre[2], c.scale, c.order);
        const std::vector<double> expected = denseMoments(values, c.X, c.Y, c.Z, centre, c.scale, c.order);
        for (size_t m = 0; m < expected.size(); ++m) {
            ASSERT_EQ(bitsOf(moments.GetMomentTable()[m]), bitsOf(expected[m]))
                << "moment " << m << " of the " << c.X << "x" << c.Y << "x" << c.Z << " case, scale " << c.scale;
        }
    }
}

TEST(ScaledGeometricalMoments, CopyIsIndependentOfTheCallersArrayAndOfTheOriginal)
{
    std::vector<double> values = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0};
    ScaledGeometricalMoments moments(values.data(), 2, 0.0, 0.0, 0.0, 1.0, 3);
    ScaledGeometricalMoments copy;
    copy = moments;
    const double m210 = moments.GetMoment(2, 1, 0);
    // Clearing the input after the moments are formed shows that they no longer depend on it. The
    // second Init then reads the zeros and replaces the table of this object, while the copy must
    // keep the old value.
    values.assign(8, 0.0);
    EXPECT_EQ(moments.GetMoment(2, 1, 0), m210);
    moments.Init(values.data(), 2, 2, 2, 0.0, 0.0, 0.0, 1.0, 3);
    EXPECT_EQ(moments.GetMoment(2, 1, 0), 0.0);
    EXPECT_EQ(copy.GetMoment(2, 1, 0), m210);
    EXPECT_EQ(copy.GetOrder(), 3);
}

TEST(ScaledGeometricalMoments, RefusesEmptyGrids)
{
    const double voxel = 1.0;
    ScaledGeometricalMoments moments;
    // The pointer is valid and the other two sides are 1, so the zero side alone must cause the
    // throw.
    EXPECT_THROW(moments.Init(&voxel, 0, 1, 1, 0.0, 0.0, 0.0, 1.0, 2), FatalError);
}

TEST(Binomial, ValuesFromThePascalTriangle)
{
    struct Case {
        int i, j;
        double expected;
    };
    const Case cases[] = {
        {0, 0, 1.0},   {5, 0, 1.0},    {5, 5, 1.0},           {5, 2, 10.0},
        {10, 3, 120.0}, {31, 15, 300540195.0}, {60, 30, 118264581564861424.0}, {60, 60, 1.0},
    };
    for (const Case& c : cases) {
        // The value for (60, 30) lies above 2^53 but is a multiple of 16, the spacing of doubles
        // there, so the literal is held exactly.
        EXPECT_DOUBLE_EQ(Binomial::Get(c.i, c.j), c.expected) << "Bin(" << c.i << ", " << c.j << ")";
    }
}

TEST(BinomialDeathTest, ArgumentsOutsideTheTriangleAbort)
{
    EXPECT_DEATH(Binomial::Get(3, 5), "_i>=0 && _j>=0 && _i>=_j");
    EXPECT_DEATH(Binomial::Get(2, -1), "_i>=0 && _j>=0 && _i>=_j");
    // 61 over 1 satisfies the condition matched above, so a separate upper limit has to stop it.
    // The empty pattern accepts any output.
    EXPECT_DEATH(Binomial::Get(61, 1), "");
}

TEST(Factorial, ProductsOfConsecutiveIntegers)
{
    // The product runs from the first argument through the second: 3 * 4 * 5 = 60. When the first
    // is larger, as in (4, 3), the product is empty and gives 1.
    EXPECT_EQ(Factorial::Get(3, 5), 60.0);
    EXPECT_EQ(Factorial::Get(4, 3), 1.0);
    EXPECT_EQ(Factorial::Get(1, 10), 3628800.0);
    EXPECT_EQ(Factorial::Get(7, 7), 7.0);
}
