// An argument outside the triangle would read past its rows; the check stays in
// release builds, where it still aborts with the standard assertion report.
#undef NDEBUG
#include <cassert>

#include "binomial.h"

namespace seedtools {

double Binomial::Get(int _i, int _j)
{
    // The parameter names are part of the assertion report.
    assert(_i>=0 && _j>=0 && _i>=_j);
    assert(_i <= max_);
    static const std::vector<std::vector<double>> pascalsTriangle_ = ComputePascalsTriangle();
    return pascalsTriangle_[_j][_i - _j];
}

std::vector<std::vector<double>> Binomial::ComputePascalsTriangle()
{
    std::vector<std::vector<double>> triangle(max_ + 1);
    for (int a = 0; a <= max_; ++a) {
        triangle[a].resize(max_ - a + 1);
        for (int b = 0; b <= max_ - a; ++b) {
            triangle[a][b] = (a == 0 || b == 0) ? 1.0 : triangle[a][b - 1] + triangle[a - 1][b];
        }
    }
    return triangle;
}

}  // namespace seedtools
