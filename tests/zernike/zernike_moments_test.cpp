#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "fatal_error.h"
#include "scaled_geometrical_moments.h"
#include "voxel_grid.h"
#include "zernike_moments.h"

using namespace seedtools;

namespace {

const double kPi = 3.14159265358979323846;

// Gauss-Legendre nodes and weights on [-1, 1], by Newton's method on P_count.
void gaussLegendre(int count, std::vector<double>& nodes, std::vector<double>& weights)
{
    nodes.resize(count);
    weights.resize(count);
    for (int i = 0; i < count; ++i) {
        double x = std::cos(kPi * (i + 0.75) / (count + 0.5));
        double derivative = 0.0;
        for (int step = 0; step < 100; ++step) {
            const double p = std::legendre(count, x);
            derivative = count * (x * p - std::legendre(count - 1, x)) / (x * x - 1.0);
            const double dx = p / derivative;
            x -= dx;
            if (std::fabs(dx) < 1e-16) {
                break;
            }
        }
        nodes[i] = x;
        weights[i] = 2.0 / ((1.0 - x * x) * derivative * derivative);
    }
}

double generalBinomial(double a, double b)
{
    return std::tgamma(a + 1.0) / (std::tgamma(b + 1.0) * std::tgamma(a - b + 1.0));
}

// Jacobi polynomial P_k^(0, beta)(t).
double jacobi(int k, double beta, double t)
{
    double sum = 0.0;
    for (int s = 0; s <= k; ++s) {
        sum += generalBinomial(k, k - s) * generalBinomial(k + beta, s) * std::pow((t - 1.0) / 2.0, s) *
               std::pow((t + 1.0) / 2.0, k - s);
    }
    return sum;
}

// The 3D Zernike function Z(n, l, m) = R(n, l)(r) * Y(l, m)(theta, phi), with
// R = sqrt((2n + 3) / 3) r^l P_k^(0, l + 1/2)(2 r^2 - 1), k = (n - l) / 2, so
// that 3 * int_0^1 R^2 r^2 dr = 1, and Y(l, m) = i^m sqrt((2l + 1)(l - m)! / (l + m)!)
// P_l^m(cos theta) e^(i m phi) (no Condon-Shortley phase), of mean square 1
// over the sphere. The Z are orthonormal under 3 / (4 pi) dV on the unit ball.
std::complex<double> zernikeFunction(int n, int l, int m, double x, double y, double z)
{
    const double r = std::sqrt(x * x + y * y + z * z);
    const double cosTheta = r > 0.0 ? z / r : 1.0;
    const double phi = std::atan2(y, x);
    const int k = (n - l) / 2;
    const double radial = std::sqrt((2.0 * n + 3.0) / 3.0) * std::pow(r, l) * jacobi(k, l + 0.5, 2.0 * r * r - 1.0);
    const double norm = std::sqrt((2.0 * l + 1.0) * std::tgamma(l - m + 1.0) / std::tgamma(l + m + 1.0));
    const std::complex<double> iPowerM = std::pow(std::complex<double>(0.0, 1.0), m);
    return iPowerM * radial * norm * std::assoc_legendre(l, m, cosTheta) * std::polar(1.0, m * phi);
}

// Omega(n, l, m) = 3 / (4 pi) * integral of f * conj(Z) over the voxel cubes in
// scaled coordinates, each cube integrated with a Gauss-Legendre product rule
// that is exact for polynomials of the degrees involved.
std::complex<double> referenceMoment(const VoxelGrid& grid, const double centre[3], double scale, int n, int l,
                                     int m)
{
    std::vector<double> nodes, weights;
    gaussLegendre(8, nodes, weights);
    const double half = scale / 2.0;
    std::complex<double> sum = 0.0;
    for (int vz = 0; vz < grid.D; ++vz) {
        for (int vy = 0; vy < grid.D; ++vy) {
            for (int vx = 0; vx < grid.D; ++vx) {
                const double f = grid.at(vx, vy, vz);
                if (f == 0.0) {
                    continue;
                }
                const double mid[3] = {(vx + 0.5 - centre[0]) * scale, (vy + 0.5 - centre[1]) * scale,
                                       (vz + 0.5 - centre[2]) * scale};
                std::complex<double> cube = 0.0;
                for (size_t a = 0; a < nodes.size(); ++a) {
                    for (size_t b = 0; b < nodes.size(); ++b) {
                        for (size_t c = 0; c < nodes.size(); ++c) {
                            cube += weights[a] * weights[b] * weights[c] *
                                    std::conj(zernikeFunction(n, l, m, mid[0] + half * nodes[a],
                                                              mid[1] + half * nodes[b], mid[2] + half * nodes[c]));
                        }
                    }
                }
                sum += f * cube * (half * half * half);
            }
        }
    }
    return 3.0 / (4.0 * kPi) * sum;
}

}  // namespace

TEST(ZernikeMoments, AgreeWithDirectIntegrationOfTheZernikeFunctions)
{
    VoxelGrid grid = makeBlob(6, 2.6, 0.25, 1.5, 11);
    grid.at(0, 2, 3) = -0.75;  // a signed value off the blob, for good measure
    const double centre[3] = {2.9, 3.3, 2.6};
    const double scale = 0.27;
    const int order = 8;
    ScaledGeometricalMoments geo;
    geo.Init(grid.values.data(), grid.D, grid.D, grid.D, centre[0], centre[1], centre[2], scale, order);
    ZernikeMoments zernike;
    zernike.Init(order);
    zernike.Compute(geo);

    // Moments of this object are of order 0.01 to 0.1.
    const double tolerance = 1e-11;
    for (int n = 0; n <= order; ++n) {
        for (int l = n % 2; l <= n; l += 2) {
            for (int m = 0; m <= l; ++m) {
                const std::complex<double> expected = referenceMoment(grid, centre, scale, n, l, m);
                const std::complex<double> actual = zernike.GetMoment(n, l, m);
                EXPECT_LE(std::abs(actual - expected), tolerance)
                    << "Omega(" << n << ", " << l << ", " << m << ") = " << actual << ", reference " << expected;
            }
        }
    }
}

// Omega(n, l, m) as the sum of every term of its list in list order, each
// conjugated coefficient times its moment, real and imaginary parts apart: the
// moments must have its bits, also where a moment is not finite.
TEST(ZernikeMoments, EqualTheSumOverEveryTermBitForBit)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (double special : {0.0, inf, std::numeric_limits<double>::quiet_NaN()}) {
        VoxelGrid grid = makeBlob(9, 4.0, 0.4, 2.0, 5);
        grid.at(1, 4, 4) = special;
        const int order = 15;
        ScaledGeometricalMoments geo;
        geo.Init(grid.values.data(), grid.D, grid.D, grid.D, 4.4, 4.6, 4.5, 0.11, order);
        ZernikeMoments zernike;
        zernike.Init(order);
        zernike.Compute(geo);
        for (int n = 0; n <= order; ++n) {
            for (int l = n % 2; l <= n; l += 2) {
                for (int m = 0; m <= l; ++m) {
                    double sumRe = 0.0, sumIm = 0.0;
                    for (const ComplexCoeff& term : zernike.GetCoefficients(n, l, m)) {
                        const std::complex<double> conjugate = std::conj(term.value);
                        const double moment = geo.GetMoment(term.p, term.q, term.r);
                        sumRe += conjugate.real() * moment;
                        sumIm += conjugate.imag() * moment;
                    }
                    const double ballFactor = 0.75 / kPi;
                    const std::complex<double> actual = zernike.GetMoment(n, l, m);
                    const double expected[2] = {sumRe * ballFactor, sumIm * ballFactor};
                    const double got[2] = {actual.real(), actual.imag()};
                    EXPECT_EQ(std::memcmp(expected, got, sizeof got), 0)
                        << "Omega(" << n << ", " << l << ", " << m << ") = " << actual << ", term sum " << expected[0]
                        << " " << expected[1] << (special != 0.0 ? " with a voxel of " + std::to_string(special) : std::string());
                }
            }
        }
    }
}

TEST(ZernikeMoments, NegativeMFromTheConjugate)
{
    const VoxelGrid grid = makeBlob(5, 2.2, 0.5, 1.0, 3);
    ScaledGeometricalMoments geo;
    geo.Init(grid.values.data(), 5, 5, 5, 2.4, 2.6, 2.5, 0.3, 4);
    ZernikeMoments zernike;
    zernike.Init(4);
    zernike.Compute(geo);
    const std::complex<double> omega = zernike.GetMoment(4, 2, 1);
    ASSERT_NE(omega.imag(), 0.0);
    EXPECT_EQ(zernike.GetMoment(4, 2, -1), -std::conj(omega));
    EXPECT_EQ(zernike.GetMoment(4, 2, -2), std::conj(zernike.GetMoment(4, 2, 2)));
}

TEST(ZernikeMoments, CoefficientTablesHoldTheClosedForms)
{
    ZernikeMoments zernike;
    zernike.Init(6);
    // c(l, m) = sqrt((2l + 1)(l + m)!(l - m)!) / l!
    EXPECT_EQ(zernike.GetC(0, 0), 1.0);
    EXPECT_EQ(zernike.GetQ(0, 0, 0), 1.0);
    EXPECT_DOUBLE_EQ(zernike.GetC(1, 1), std::sqrt(6.0));
    EXPECT_DOUBLE_EQ(zernike.GetC(3, 2), std::sqrt(7.0 * 120.0 * 1.0) / 6.0);
    // R(2, 0) = sqrt(7/3) (5/2 r^2 - 3/2)
    EXPECT_DOUBLE_EQ(zernike.GetQ(2, 0, 0), -1.5 * std::sqrt(7.0 / 3.0));
    EXPECT_DOUBLE_EQ(zernike.GetQ(2, 0, 1), 2.5 * std::sqrt(7.0 / 3.0));
    // Omega(2, 0, 0): one term for 1, then z^2, y^2, x^2 from |x|^2, in loop order.
    const std::vector<ComplexCoeff> terms = zernike.GetCoefficients(2, 0, 0);
    ASSERT_EQ(terms.size(), 4u);
    const int exponents[4][3] = {{0, 0, 0}, {0, 0, 2}, {0, 2, 0}, {2, 0, 0}};
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(terms[t].p, exponents[t][0]);
        EXPECT_EQ(terms[t].q, exponents[t][1]);
        EXPECT_EQ(terms[t].r, exponents[t][2]);
    }
    EXPECT_DOUBLE_EQ(terms[0].value.real(), -1.5 * std::sqrt(7.0 / 3.0));
    EXPECT_DOUBLE_EQ(terms[3].value.real(), 2.5 * std::sqrt(7.0 / 3.0));
}

TEST(ZernikeMoments, OrderZeroEndsTheRunWithTheMessageOnStandardError)
{
    const std::string blanks(22, ' ');
    const std::string expected = "ZernikeMoments<VoxelT,MomentT>::ComputeZernikeMoments (): attempting to" + blanks +
                                 "compute Zernike moments without setting valid geometrical" + blanks +
                                 "moments first. \nExiting...\n";
    const double voxel = 1.0;
    ScaledGeometricalMoments geo(&voxel, 1, 0.5, 0.5, 0.5, 1.0, 0);
    ZernikeMoments withOrderZero;
    withOrderZero.Init(0);
    ZernikeMoments neverInitialised;
    for (ZernikeMoments* zernike : {&withOrderZero, &neverInitialised}) {
        try {
            zernike->Compute(geo);
            FAIL() << "order 0 must not compute";
        } catch (const FatalError& error) {
            EXPECT_EQ(error.message, expected);
            EXPECT_EQ(error.status, -1);
            EXPECT_EQ(error.stream, FatalError::Stream::Err);
        }
    }
}

TEST(ZernikeMoments, RefusesOrdersBeyondTheBinomialTable)
{
    ZernikeMoments zernike;
    EXPECT_THROW(zernike.Init(30), FatalError);
    EXPECT_THROW(zernike.Init(-1), FatalError);
}
