#pragma once

namespace seedtools {

// Products of consecutive integers, as the Zernike normalisation uses them.
class Factorial {
public:
    // a * (a + 1) * ... * b, multiplied from b down to a; 1 when b < a.
    static double Get(int a, int b)
    {
        double product = 1.0;
        for (int factor = b; factor >= a; --factor) {
            product *= factor;
        }
        return product;
    }
};

}  // namespace seedtools
