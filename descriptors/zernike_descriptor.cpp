#include "zernike_descriptor.h"

#include "fatal_error.h"

#include <cmath>
#include <complex>

namespace seedtools {

namespace {

// Squared distance from a voxel's centre to its corners, in voxel units.
constexpr double kCornerSpread2 = 0.75;

}  // namespace

void ZernikeDescriptor::Init(int order)
{
    zernike_.Init(order);
    descOrder_ = order;
}

void ZernikeDescriptor::ComputeLocal(double* grid, int D)
{
    if (D < 1) {
        throw FatalError("ZernikeDescriptor::ComputeLocal: grid edge must be at least 1\n", -1);
    }
    gridValues_ = grid;
    gridDim_ = D;
    ComputeNormalization();
    NormalizeGrid();
    ComputeMomentsLocal();
    ComputeInvariants();
}

// An empty grid, or one whose values sum to 0, divides by zero here; the NaN or
// infinite values run through to NaN invariants, which the caller expects for
// cubes without voxels of the wanted kind.
void ZernikeDescriptor::ComputeNormalization()
{
    geoMoments_.Init(gridValues_, gridDim_, gridDim_, gridDim_, 0.0, 0.0, 0.0, 1.0, 1);
    zeroMoment_ = geoMoments_.GetMoment(0, 0, 0);
    centroid_[0] = geoMoments_.GetMoment(1, 0, 0) / zeroMoment_;
    centroid_[1] = geoMoments_.GetMoment(0, 1, 0) / zeroMoment_;
    centroid_[2] = geoMoments_.GetMoment(0, 0, 1) / zeroMoment_;
    const double radius = ComputeScale_RadiusVar(gridValues_, gridDim_, centroid_[0], centroid_[1], centroid_[2]);
    scale_ = 1.0 / (2.0 * radius);
}

// Every distance is taken from a voxel's centre (x + 0.5, ...), the point the
// centroid averages: a half-voxel shift fixed to the grid axes would not turn
// with the object, and a weighted cube would change its radius and its cut-off
// under a quarter turn or a mirror.
double ZernikeDescriptor::ComputeScale_RadiusVar(const double* grid, int D, double xCOG, double yCOG, double zCOG)
{
    double sum = 0.0;
    int count = 0;
    const double* value = grid;
    for (int z = 0; z < D; ++z) {
        const double dz = z + 0.5 - zCOG;
        for (int y = 0; y < D; ++y) {
            const double dy = y + 0.5 - yCOG;
            for (int x = 0; x < D; ++x, ++value) {
                if (*value != 0.0) {
                    const double dx = x + 0.5 - xCOG;
                    sum += dx * dx + dy * dy + dz * dz;
                    ++count;
                }
            }
        }
    }
    // The mean over a voxel's eight corners of their squared distance exceeds
    // its centre's by 3 * 0.5^2, whatever the direction: the radius of the
    // voxels' corners never vanishes (a single voxel keeps sqrt(0.75)), and a
    // cube of equal values keeps the radius that integer indices gave it.
    return std::sqrt(sum / count + kCornerSpread2);
}

void ZernikeDescriptor::NormalizeGrid()
{
    const double radius = 1.0 / scale_;
    const double radius2 = radius * radius;
    double* value = gridValues_;
    for (int z = 0; z < gridDim_; ++z) {
        const double dz = z + 0.5 - centroid_[2];
        for (int y = 0; y < gridDim_; ++y) {
            const double dy = y + 0.5 - centroid_[1];
            for (int x = 0; x < gridDim_; ++x, ++value) {
                if (*value != 0.0) {
                    const double dx = x + 0.5 - centroid_[0];
                    if (dx * dx + dy * dy + dz * dz > radius2) {
                        *value = 0.0;
                    }
                }
            }
        }
    }
}

void ZernikeDescriptor::ComputeMomentsLocal()
{
    geoMoments_.Init(gridValues_, gridDim_, gridDim_, gridDim_, centroid_[0], centroid_[1], centroid_[2], scale_,
                     descOrder_);
    zernike_.Compute(geoMoments_);
}

void ZernikeDescriptor::ComputeInvariants()
{
    invariantList_.clear();
    for (int n = 0; n <= descOrder_; ++n) {
        // Not reset between the l of one n: each invariant covers all l' <= l.
        double sum = 0.0;
        for (int l = n % 2; l <= n; l += 2) {
            for (int m = -l; m <= l; ++m) {
                const std::complex<double> moment = zernike_.GetMoment(n, l, m);
                sum += moment.real() * moment.real() + moment.imag() * moment.imag();
            }
            invariantList_.push_back(std::sqrt(sum));
        }
    }
}

void ZernikeDescriptor::SaveInvariants(std::vector<float>& out) const
{
    out.clear();
    out.reserve(invariantList_.size() + 1);
    out.push_back(static_cast<float>(invariantList_.size()));
    for (double invariant : invariantList_) {
        out.push_back(static_cast<float>(invariant));
    }
}

int ZernikeDescriptor::InvariantCount(int order)
{
    int count = 0;
    for (int n = 0; n <= order; ++n) {
        count += n / 2 + 1;
    }
    return count;
}

}  // namespace seedtools
