/*
 * Fits one set of paired points onto another by weighted least squares and measures how closely
 * they then agree. superpose passes its second set as the moving one to fitRigidTransform, which
 * centres both sets, turns their covariance into a 4x4 symmetric matrix and takes the rotation
 * from an eigenvector found by jacobiEigen. The weights shape only the fit; the distances, their
 * root mean square and the close-pair count treat every pair alike. Points pair by index, so the
 * other two vectors need at least as many entries as the one that drives the loop.
 */
#include "superposition.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace seedtools {

namespace {

using Matrix4 = std::array<std::array<double, 4>, 4>;

// Eigen-decomposition of a symmetric 4x4 matrix by cyclic Jacobi rotations:
// on return `a` is diagonal (the eigenvalues) and the columns of `v` are the
// eigenvectors. Plain and exact enough for a matrix this small.
void jacobiEigen(Matrix4& a, Matrix4& v) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) v[i][j] = i == j ? 1.0 : 0.0;
    }
    for (int sweep = 0; sweep < 64; ++sweep) {
        double offDiagonal = 0.0;
        for (int p = 0; p < 4; ++p) {
            for (int q = p + 1; q < 4; ++q) offDiagonal += a[p][q] * a[p][q];
        }
        // The exact zero is reachable because convergence is fast and tiny squares underflow; the
        // sweep cap bounds the work otherwise.
        if (offDiagonal == 0.0) return;
        for (int p = 0; p < 4; ++p) {
            for (int q = p + 1; q < 4; ++q) {
                if (a[p][q] == 0.0) continue;
                // Picks the smaller of the two angles that zero a[p][q], at most 45 degrees, which
                // keeps the sweeps converging. With both diagonal entries 2 and a[p][q] 1, theta
                // is 0 and t is 1, and the diagonal becomes 1 and 3.
                const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
                const double t = (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0);
                const double s = t * c;
                for (int k = 0; k < 4; ++k) {
                    const double akp = a[k][p];
                    const double akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                // The row pass must work on the columns already updated above; together they keep
                // the matrix symmetric and its eigenvalues unchanged.
                for (int k = 0; k < 4; ++k) {
                    const double apk = a[p][k];
                    const double aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                for (int k = 0; k < 4; ++k) {
                    const double vkp = v[k][p];
                    const double vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
        }
    }
}

// Divides by the caller's total, which must be non-zero.
Point3 weightedCentroid(const std::vector<Point3>& points, const std::vector<double>& weights, double total) {
    Point3 c{0.0, 0.0, 0.0};
    for (std::size_t i = 0; i < points.size(); ++i) {
        for (int k = 0; k < 3; ++k) c[k] += weights[i] * points[i][k];
    }
    for (int k = 0; k < 3; ++k) c[k] /= total;
    return c;
}

double distance(const Point3& p, const Point3& q) {
    const double dx = p[0] - q[0];
    const double dy = p[1] - q[1];
    const double dz = p[2] - q[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

Point3 applyTransform(const RigidTransform& transform, const Point3& p) {
    Point3 out;
    for (int i = 0; i < 3; ++i) {
        const auto& row = transform.rotation[static_cast<std::size_t>(i)];
        out[i] = row[0] * p[0] + row[1] * p[1] + row[2] * p[2] + transform.translation[i];
    }
    return out;
}

RigidTransform fitRigidTransform(const std::vector<Point3>& moving, const std::vector<Point3>& fixed,
                                 const std::vector<double>& weights) {
    RigidTransform result;
    double total = 0.0;
    for (std::size_t i = 0; i < moving.size(); ++i) total += weights[i];
    // Written as a negation so that a NaN total also returns the identity.
    if (moving.empty() || !(total > 0.0)) return result;

    const Point3 cm = weightedCentroid(moving, weights, total);
    const Point3 cf = weightedCentroid(fixed, weights, total);
    // S[a][b] = sum w (m_a - cm_a)(f_b - cf_b)
    double S[3][3] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
    for (std::size_t i = 0; i < moving.size(); ++i) {
        for (int a = 0; a < 3; ++a) {
            for (int b = 0; b < 3; ++b) {
                S[a][b] += weights[i] * (moving[i][a] - cm[a]) * (fixed[i][b] - cf[b]);
            }
        }
    }
    const double xx = S[0][0], xy = S[0][1], xz = S[0][2];
    const double yx = S[1][0], yy = S[1][1], yz = S[1][2];
    const double zx = S[2][0], zy = S[2][1], zz = S[2][2];
    // For a unit quaternion q, q·Nq is the weighted sum of dot products between the rotated moving
    // points and the fixed ones, so its maximum gives the least squared distance.
    Matrix4 N = {{{xx + yy + zz, yz - zy, zx - xz, xy - yx},
                  {yz - zy, xx - yy - zz, xy + yx, zx + xz},
                  {zx - xz, xy + yx, -xx + yy - zz, yz + zy},
                  {xy - yx, zx + xz, yz + zy, -xx - yy + zz}}};
    Matrix4 V;
    jacobiEigen(N, V);
    // The eigenvalues come unsorted. A single point makes N zero and V the identity, so index 0
    // wins the tie and the rotation is the identity.
    int best = 0;
    for (int k = 1; k < 4; ++k) {
        if (N[k][k] > N[best][best]) best = k;
    }
    double q0 = V[0][best], q1 = V[1][best], q2 = V[2][best], q3 = V[3][best];
    // Removes rounding drift in the length, which would otherwise scale the rotation.
    const double norm = std::sqrt(q0 * q0 + q1 * q1 + q2 * q2 + q3 * q3);
    q0 /= norm;
    q1 /= norm;
    q2 /= norm;
    q3 /= norm;
    auto& R = result.rotation;
    R[0] = {q0 * q0 + q1 * q1 - q2 * q2 - q3 * q3, 2.0 * (q1 * q2 - q0 * q3), 2.0 * (q1 * q3 + q0 * q2)};
    R[1] = {2.0 * (q1 * q2 + q0 * q3), q0 * q0 - q1 * q1 + q2 * q2 - q3 * q3, 2.0 * (q2 * q3 - q0 * q1)};
    R[2] = {2.0 * (q1 * q3 - q0 * q2), 2.0 * (q2 * q3 + q0 * q1), q0 * q0 - q1 * q1 - q2 * q2 + q3 * q3};
    for (int i = 0; i < 3; ++i) {
        const auto& row = R[static_cast<std::size_t>(i)];
        // Needs the finished rotation: it sends the moving centroid exactly onto the fixed one, up
        // to rounding.
        result.translation[i] = cf[i] - (row[0] * cm[0] + row[1] * cm[1] + row[2] * cm[2]);
    }
    return result;
}

Superposition superpose(const std::vector<Point3>& first, const std::vector<Point3>& second,
                        const std::vector<double>& weights) {
    constexpr double kCloseA = 2.0;
    Superposition result;
    result.transform = fitRigidTransform(second, first, weights);
    double sumSquares = 0.0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        const double d = distance(applyTransform(result.transform, second[i]), first[i]);
        result.pairDistancesA.push_back(d);
        sumSquares += d * d;
        // A distance of exactly 2.0 counts. Distances 1, 2 and 3 give two close pairs and an rmsdA
        // of sqrt(14/3), about 2.16.
        if (d <= kCloseA) ++result.pairsWithin2A;
    }
    result.rmsdA = first.empty() ? std::numeric_limits<double>::quiet_NaN()
                                 : std::sqrt(sumSquares / static_cast<double>(first.size()));
    return result;
}

}  // namespace seedtools
