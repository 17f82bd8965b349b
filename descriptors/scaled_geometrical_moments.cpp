/*
 * Integrates monomials over a voxel grid by working one axis at a time. Init stores the sizes and
 * order, ComputeSamples places the voxel borders, and Compute then collapses the grid along the
 * first axis into row sums, those along the second into plane sums, and those along the third into
 * one moment. At every stage the values become border differences, which are multiplied in place
 * by the border positions, so each further pass raises the power by one. That makes the passes
 * order-dependent: differences must be rebuilt whenever an outer degree advances.
 */
#include "scaled_geometrical_moments.h"

#include "fatal_error.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace seedtools {

ScaledGeometricalMoments::ScaledGeometricalMoments(const double* voxels, int dim, double xCOG, double yCOG,
                                                   double zCOG, double scale, int maxOrder)
{
    Init(voxels, dim, dim, dim, xCOG, yCOG, zCOG, scale, maxOrder);
}

ScaledGeometricalMoments::ScaledGeometricalMoments(const ScaledGeometricalMoments& other)
{
    *this = other;
}

ScaledGeometricalMoments& ScaledGeometricalMoments::operator=(const ScaledGeometricalMoments& other)
{
    // The scratch members are left out because Compute resizes or rebuilds each of them before
    // reading it.
    for (int a = 0; a < 3; ++a) {
        gridDims_[a] = other.gridDims_[a];
        axisSamples_[a] = other.axisSamples_[a];
    }
    momentOrder_ = other.momentOrder_;
    momentTable_ = other.momentTable_;
    return *this;
}

void ScaledGeometricalMoments::Init(const double* voxels, int X, int Y, int Z, double xCOG, double yCOG,
                                    double zCOG, double scale, int maxOrder)
{
    // Checked before any member changes, so a rejected call leaves the earlier moments intact.
    if (X < 1 || Y < 1 || Z < 1 || maxOrder < 0) {
        throw FatalError("ScaledGeometricalMoments: grid sizes must be positive and the order not negative\n", -1);
    }
    gridDims_[0] = X;
    gridDims_[1] = Y;
    gridDims_[2] = Z;
    momentOrder_ = maxOrder;
    momentTable_.assign(MomentCount(maxOrder), 0.0);
    // Needs gridDims_ set above, and Compute in turn needs these samples and the zeroed table.
    ComputeSamples(xCOG, yCOG, zCOG, scale);
    Compute(voxels);
}

void ScaledGeometricalMoments::ComputeSamples(double xCOG, double yCOG, double zCOG, double scale)
{
    const double centre[3] = {xCOG, yCOG, zCOG};
    for (int a = 0; a < 3; ++a) {
        const double offset = -centre[a] * scale;
        // n voxels have n + 1 borders. With 3 voxels, centre 1.5 and scale 2 the samples are -3,
        // -1, 1, 3.
        axisSamples_[a].resize(gridDims_[a] + 1);
        for (int v = 0; v <= gridDims_[a]; ++v) {
            axisSamples_[a][v] = static_cast<double>(v) * scale + offset;
        }
    }
}

void ScaledGeometricalMoments::ComputeDiffFunction(const double* in, double* out, int n)
{
    // Each border gets the value on its left minus the value on its right, with 0 outside the
    // line. {2, 5} gives {-2, -3, 5}; on samples 0, 1, 2 the weighted sum is 0 - 3 + 10 = 7, the
    // integral of the line.
    out[0] = -in[0];
    for (int v = 1; v < n; ++v) {
        out[v] = in[v - 1] - in[v];
    }
    out[n] = in[n - 1];
}

double ScaledGeometricalMoments::Multiply(double* diff, const double* samples, int n)
{
    double sum = 0.0;
    for (int v = 0; v < n; ++v) {
        // The product stays in diff, so the p-th call on the same differences sums them times the
        // p-th power of the samples.
        diff[v] *= samples[v];
        sum += diff[v];
    }
    return sum;
}

void ScaledGeometricalMoments::SparseDiffs::Build(const double* in, int n, int lines, bool dropZeros)
{
    lineStart_.resize(static_cast<size_t>(lines) + 1);
    // Room for every entry; each is written, then kept by moving on.
    position_.resize(static_cast<size_t>(lines) * (n + 1));
    value_.resize(position_.size());
    int* position = position_.data();
    double* value = value_.data();
    int kept = 0;
    const auto keep = [&](int v, double difference) {
        position[kept] = v;
        value[kept] = difference;
        // The entry is written first and kept only by advancing, so a dropped zero is overwritten
        // by the next one. NaN compares unequal to 0.0 and is therefore kept.
        kept += !dropZeros || difference != 0.0 ? 1 : 0;
    };
    for (int line = 0; line < lines; ++line) {
        lineStart_[static_cast<size_t>(line)] = kept;
        const double* values = in + static_cast<size_t>(line) * n;
        // A line of zeros (of either sign) has only zero differences. The
        // bits of the values without their sign are or-ed, which vectorises.
        std::uint64_t magnitudes = dropZeros ? 0 : 1;
        for (int v = 0; v < n; ++v) {
            std::uint64_t bits;
            std::memcpy(&bits, &values[v], sizeof bits);
            // The shift pushes out the sign bit, so -0.0 counts as zero. Without dropping, the
            // starting value 1 keeps every line from being skipped.
            magnitudes |= bits << 1;
        }
        if (magnitudes == 0) continue;
        keep(0, -values[0]);
        for (int v = 1; v < n; ++v) keep(v, values[v - 1] - values[v]);
        keep(n, values[n - 1]);
    }
    // Closing offset, which gives the last line its end and lets Multiply derive the number of
    // lines.
    lineStart_[static_cast<size_t>(lines)] = kept;
}

void ScaledGeometricalMoments::SparseDiffs::Multiply(const double* samples, double* sums)
{
    // Build must have run before, as the line count comes from its offsets. A line without entries
    // gets the sum 0.
    const size_t lines = lineStart_.size() - 1;
    const int* position = position_.data();
    double* value = value_.data();
    for (size_t line = 0; line < lines; ++line) {
        double sum = 0.0;
        for (int e = lineStart_[line]; e < lineStart_[line + 1]; ++e) {
            value[e] *= samples[position[e]];
            sum += value[e];
        }
        sums[line] = sum;
    }
}

void ScaledGeometricalMoments::Compute(const double* voxels)
{
    const int X = gridDims_[0];
    const int Y = gridDims_[1];
    const int Z = gridDims_[2];
    const int rows = Y * Z;

    // A sample that is not finite (the scale of a grid without mass) turns
    // a zero into NaN: then every entry is kept.
    bool finite = true;
    for (const std::vector<double>& samples : axisSamples_) {
        for (double sample : samples) finite = finite && std::isfinite(sample);
    }

    rowSums_.resize(rows);
    planeSums_.resize(Z);
    lineDiffs_.resize(Z + 1);

    // Differences along the first axis are taken once; every degree i then
    // raises them by one more factor of the first axis' samples.
    rowDiffs_.Build(voxels, X, rows, finite);
    for (int i = 0; i <= momentOrder_; ++i) {
        // After this call the entries carry power i + 1, the one the antiderivative of x^i needs.
        // Skipping or repeating a pass would shift all later degrees.
        rowDiffs_.Multiply(axisSamples_[0].data(), rowSums_.data());
        // Row r = y + Y * z, so the Z planes of rowSums_ are runs of Y values.
        planeDiffs_.Build(rowSums_.data(), Y, Z, finite);
        for (int j = 0; j <= momentOrder_ - i; ++j) {
            planeDiffs_.Multiply(axisSamples_[1].data(), planeSums_.data());
            // Taken afresh for each j, since the k loop below overwrites the differences with
            // their products.
            ComputeDiffFunction(planeSums_.data(), lineDiffs_.data(), Z);
            for (int k = 0; k <= momentOrder_ - i - j; ++k) {
                const double integral = Multiply(lineDiffs_.data(), axisSamples_[2].data(), Z + 1);
                // The divisors of the three antiderivatives are applied together. One voxel of
                // value 2 on [0, 1] per axis gives M(0, 0, 0) = 2 and M(1, 0, 0) = 2 / 2 = 1.
                momentTable_[MomentIndex(i, j, k, momentOrder_)] =
                    integral / static_cast<double>((i + 1) * (j + 1) * (k + 1));
            }
        }
    }
}

}  // namespace seedtools
