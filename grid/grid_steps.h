#pragma once

#include <cmath>

namespace seedtools {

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

// std::lround, without the library call where |x| < 2^31: the rest after
// truncation is exact there, so the comparison with one half decides alike.
inline long long roundHalfAway(double x) {
    if (!(std::fabs(x) < 2147483648.0)) return std::lround(x);
    const auto truncated = static_cast<long long>(x);
    const double rest = x - static_cast<double>(truncated);
    // Comparisons as numbers, not branches: in the pocket search's direction
    // cells either way is as likely, and a mispredicted branch cost more than
    // the rounding itself.
    return truncated + static_cast<long long>(rest >= 0.5) - static_cast<long long>(rest <= -0.5);
}

}  // namespace seedtools
