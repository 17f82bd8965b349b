#pragma once

#include <vector>

#include "scaled_geometrical_moments.h"
#include "zernike_moments.h"

namespace seedtools {

// Rotation-invariant 3D Zernike descriptor of a cubic voxel grid.
//
// The grid (D * D * D values, voxel (x, y, z) at x + D * (y + D * z)) is placed
// with its value-weighted centroid at the origin and scaled so that twice its
// spread radius becomes 1; voxels whose centres lie beyond that sphere are
// zeroed in the caller's grid. Every distance is measured from voxel centres,
// so the invariants do not depend on how the object lies on the grid axes. The invariants are, per n and for l = n mod 2, ..., n in turn, the norm
// of all Omega(n, l', m) with l' <= l of n's parity.
//
// Use: Init(order) once, then ComputeLocal and SaveInvariants per grid. A copy
// of an initialised descriptor shares its coefficient tables and owns all its
// per-grid state, so each thread may work on its own copy.
class ZernikeDescriptor {
public:
    ZernikeDescriptor() = default;

    void Init(int order);
    int GetOrder() const { return descOrder_; }
    // Describes the grid; zeroes its voxels beyond the cut-off sphere. D >= 1.
    void ComputeLocal(double* grid, int D);

    void ComputeNormalization();
    // Unweighted root mean square distance of the corners of the non-zero voxels
    // (NaN counts as non-zero) from the given centre: the mean squared distance
    // of their centres (x + 0.5, ...) plus 0.75.
    static double ComputeScale_RadiusVar(const double* grid, int D, double xCOG, double yCOG, double zCOG);
    void NormalizeGrid();
    void ComputeMomentsLocal();
    void ComputeInvariants();
    // out = [count, invariant 1, ..., invariant count], as float.
    void SaveInvariants(std::vector<float>& out) const;

    // Number of invariants of an order: the sum over n = 0 ... order of n / 2 + 1.
    static int InvariantCount(int order);

    const std::vector<double>& GetInvariants() const { return invariantList_; }
    double GetZeroMoment() const { return zeroMoment_; }
    const double* GetCentroid() const { return centroid_; }
    double GetScale() const { return scale_; }
    const ZernikeMoments& GetZernikeMoments() const { return zernike_; }
    const ScaledGeometricalMoments& GetGeoMoments() const { return geoMoments_; }

private:
    int descOrder_ = 0;
    int gridDim_ = 0;
    double* gridValues_ = nullptr;  // the caller's grid, not owned
    double zeroMoment_ = 0.0;
    double centroid_[3] = {0.0, 0.0, 0.0};  // voxel units; voxel x spans [x, x + 1]
    double scale_ = 0.0;                    // 1 / (2 * spread radius)
    std::vector<double> invariantList_;
    ZernikeMoments zernike_;
    ScaledGeometricalMoments geoMoments_;
};

}  // namespace seedtools
