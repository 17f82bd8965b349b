#include "superposition.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace seedtools;

namespace {

// Rotation by `angle` about the unit axis (Rodrigues' formula).
RigidTransform turn(Point3 axis, double angle, Point3 shift) {
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    const double x = axis[0], y = axis[1], z = axis[2];
    RigidTransform r;
    r.rotation = {{{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
                   {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
                   {t * x * z - s * y, t * y * z + s * x, t * z * z + c}}};
    r.translation = shift;
    return r;
}

const std::vector<Point3> kCloud = {{1.0, 2.0, 3.0}, {-4.0, 0.5, 2.0}, {3.0, -1.0, -2.0},
                                    {0.0, 0.0, 5.0}, {2.5, 4.0, -1.0}, {-1.0, -3.0, 0.5}};

}  // namespace

TEST(Superposition, RecoversAKnownTurnAndShift) {
    const double k = 1.0 / std::sqrt(3.0);
    const RigidTransform known = turn({k, -k, k}, 2.1, {5.0, -7.0, 1.5});
    std::vector<Point3> moved;
    for (const Point3& p : kCloud) moved.push_back(applyTransform(known, p));
    // Moving the original onto the moved copy must find the known transform.
    const RigidTransform found = fitRigidTransform(kCloud, moved, std::vector<double>(kCloud.size(), 1.0));
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(found.rotation[i][j], known.rotation[i][j], 1e-12) << i << j;
        EXPECT_NEAR(found.translation[i], known.translation[i], 1e-12) << i;
    }
    const Superposition s = superpose(moved, kCloud, {1, 2, 3, 1, 2, 3});
    EXPECT_LT(s.rmsdA, 1e-12);
    EXPECT_EQ(s.pairsWithin2A, 6);
}

TEST(Superposition, WeightsDecideWhichPointsFit) {
    // Three points turned exactly, a fourth displaced by 3 A: with a tiny weight
    // on the fourth the other three fit exactly and the outlier stays 3 A off.
    const RigidTransform known = turn({0.0, 0.0, 1.0}, 0.7, {1.0, 2.0, 3.0});
    std::vector<Point3> first(kCloud.begin(), kCloud.begin() + 4);
    std::vector<Point3> second;
    for (const Point3& p : first) second.push_back(applyTransform(known, p));
    second[3][2] += 3.0;
    const Superposition s = superpose(first, second, {1.0, 1.0, 1.0, 1e-12});
    EXPECT_NEAR(s.pairDistancesA[0], 0.0, 1e-6);
    EXPECT_NEAR(s.pairDistancesA[3], 3.0, 1e-6);
    EXPECT_EQ(s.pairsWithin2A, 3);
    EXPECT_NEAR(s.rmsdA, std::sqrt(9.0 / 4.0), 1e-6);
}

TEST(Superposition, NeverReflects) {
    // A mirror image cannot be superposed by a rotation: the fit stays proper.
    std::vector<Point3> mirrored;
    for (const Point3& p : kCloud) mirrored.push_back({-p[0], p[1], p[2]});
    const RigidTransform r = fitRigidTransform(kCloud, mirrored, std::vector<double>(kCloud.size(), 1.0));
    const auto& m = r.rotation;
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    EXPECT_NEAR(det, 1.0, 1e-12);
    EXPECT_GT(superpose(kCloud, mirrored, std::vector<double>(kCloud.size(), 1.0)).rmsdA, 0.5);
}

TEST(Superposition, FewPoints) {
    // One pair: a pure shift. Two pairs at equal spacing: laid on each other.
    // None: the identity and no RMSD.
    const Superposition one = superpose({{1.0, 1.0, 1.0}}, {{4.0, -2.0, 0.0}}, {1.0});
    EXPECT_NEAR(one.rmsdA, 0.0, 1e-12);
    EXPECT_NEAR(one.transform.translation[0], -3.0, 1e-12);
    const Superposition two = superpose({{0.0, 0.0, 0.0}, {0.0, 0.0, 5.0}}, {{1.0, 1.0, 1.0}, {4.0, 5.0, 1.0}}, {1.0, 1.0});
    EXPECT_NEAR(two.rmsdA, 0.0, 1e-12);
    const Superposition none = superpose({}, {}, {});
    EXPECT_TRUE(std::isnan(none.rmsdA));
    EXPECT_EQ(none.transform.rotation[1][1], 1.0);
}
