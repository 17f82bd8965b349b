#pragma once

#include <complex>

namespace seedtools {

// One term of a Zernike coefficient list: value * x^p * y^q * z^r.
struct ComplexCoeff {
    int p;
    int q;
    int r;
    std::complex<double> value;
};

}  // namespace seedtools
