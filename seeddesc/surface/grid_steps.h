#pragma once

#include <cmath>

// floor(x + 0.5) as a whole number of grid steps or points. Values beyond any
// grid are held at +-2^28 (not a number at -2^28) so that the conversion to
// int stays defined.
inline int roundedSteps(double x) {
    constexpr double kBound = 1 << 28;
    const double v = std::floor(x + 0.5);
    if (!(v > -kBound)) return -static_cast<int>(kBound);
    if (v > kBound) return static_cast<int>(kBound);
    return static_cast<int>(v);
}
