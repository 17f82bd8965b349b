#pragma once

#include <vector>

namespace seedtools {

// Binomial coefficients Bin(i, j) for 0 <= j <= i <= max_, read from a Pascal
// triangle that is built once, on first use, and only read afterwards.
class Binomial {
public:
    static constexpr int max_ = 60;

    // Bin(i, j), the number of ways to choose j of i. Requires 0 <= j <= i <= max_.
    static double Get(int _i, int _j);

    // Row a holds max_ - a + 1 entries; entry (a, b) is Bin(a + b, a).
    static std::vector<std::vector<double>> ComputePascalsTriangle();
};

}  // namespace seedtools
