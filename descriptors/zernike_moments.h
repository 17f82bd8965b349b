#pragma once

#include <complex>
#include <memory>
#include <vector>

#include "complex_coeff.h"
#include "scaled_geometrical_moments.h"

namespace seedtools {

// 3D Zernike moments Omega(n, l, m) of a voxel grid, for 0 <= n <= order,
// l <= n of n's parity and -l <= m <= l, formed as fixed linear combinations of
// the grid's scaled geometric moments.
//
// The coefficient tables depend on the order alone. Init builds them once;
// they are never changed afterwards and copies of the object share them, so
// one copy per thread can compute moments without rebuilding anything.
class ZernikeMoments {
public:
    // Bin(2n + 1, ...) of the radial coefficients must stay within the binomial table.
    static constexpr int maxOrder = 29;

    ZernikeMoments() = default;

    // Builds the coefficient tables of the order (0 ... maxOrder). An order of 0
    // builds them too, but Compute then refuses to run.
    void Init(int order);
    // Omega for every (n, l, m >= 0) from the moments held; they must be of this order.
    void Compute();
    // Copies gm (of this order) and computes from it; the tables stay as they are.
    void Compute(const ScaledGeometricalMoments& gm);

    // Omega(n, l, m) for -l <= m <= l; negative m from the conjugate of -m.
    std::complex<double> GetMoment(int n, int l, int m) const;
    int GetOrder() const { return momentOrder_; }

    // The coefficient tables: c(l, m), Q(n, l, nu) and the terms of Omega(n, l, m) in building order.
    double GetC(int l, int m) const;
    double GetQ(int n, int l, int nu) const;
    std::vector<ComplexCoeff> GetCoefficients(int n, int l, int m) const;
    const ScaledGeometricalMoments& GetGeoMoments() const { return geoMoments_; }

private:
    struct CoefficientTables;

    std::shared_ptr<const CoefficientTables> tables_;
    std::vector<std::complex<double>> zernikeTable_;  // per (n, l, m >= 0), in table order
    ScaledGeometricalMoments geoMoments_;
    int momentOrder_ = 0;
};

}  // namespace seedtools
