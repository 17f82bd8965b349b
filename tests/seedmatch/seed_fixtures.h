#pragma once

#include "seed_record.h"
#include "seed_distance.h"

#include <cmath>
#include <string>
#include <vector>

namespace seedtools {

// A seed with the given shape block and surface distances, its histogram
// computed as the reader would; the other blocks and counts stay empty/zero.
inline SEED makeSeed(std::vector<double> shape, std::vector<double> distances, double x = 0.0,
                     double y = 0.0, double z = 0.0) {
    SEED seed;
    seed.x = x;
    seed.y = y;
    seed.z = z;
    seed.proInvs[0] = std::move(shape);
    seed.nDbtw = static_cast<int>(distances.size());
    seed.dbtwSeed = std::move(distances);
    NeibDis(seed);
    return seed;
}

// |a - b| <= tol * max(|a|, 1)
inline bool near(double a, double b, double tol = 1e-12) {
    const double scale = std::fabs(a) > 1.0 ? std::fabs(a) : 1.0;
    return std::fabs(a - b) <= tol * scale;
}

inline std::string fixturePath(const std::string& name) {
    return std::string(TEST_DATA_DIR) + "/seedmatch/" + name;
}

}  // namespace seedtools
