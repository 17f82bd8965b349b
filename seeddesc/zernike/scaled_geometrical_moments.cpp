/*
 * Computes the moments of a voxel grid by turning sums over voxels into sums over voxel
 * boundaries. Init stores the grid, derives the boundary samples and runs Compute, which reduces
 * the first, second and third axis in nested loops. Each multiplication pass changes its
 * differences in place, so the degrees must be visited in ascending order.
 */
#include "scaled_geometrical_moments.h"

#include "fatal_error.h"

ScaledGeometricalMoments::ScaledGeometricalMoments(const double* voxels, int dim, double xCOG, double yCOG,
                                                   double zCOG, double scale, int maxOrder)
{
    Init(voxels, dim, dim, dim, xCOG, yCOG, zCOG, scale, maxOrder);
}

ScaledGeometricalMoments::ScaledGeometricalMoments(const ScaledGeometricalMoments& other)
{
    *this = other;
}

// The scratch vectors are left out because Compute resizes and overwrites them before reading.
ScaledGeometricalMoments& ScaledGeometricalMoments::operator=(const ScaledGeometricalMoments& other)
{
    for (int a = 0; a < 3; ++a) {
        gridDims_[a] = other.gridDims_[a];
        axisSamples_[a] = other.axisSamples_[a];
    }
    momentOrder_ = other.momentOrder_;
    gridValues_ = other.gridValues_;
    momentTable_ = other.momentTable_;
    return *this;
}

void ScaledGeometricalMoments::Init(const double* voxels, int X, int Y, int Z, double xCOG, double yCOG,
                                    double zCOG, double scale, int maxOrder)
{
    if (X < 1 || Y < 1 || Z < 1 || maxOrder < 0) {
        throw FatalError("ScaledGeometricalMoments: grid sizes must be positive and the order not negative\n", -1);
    }
    gridDims_[0] = X;
    gridDims_[1] = Y;
    gridDims_[2] = Z;
    momentOrder_ = maxOrder;
    // The cast makes the whole product size_t, so it is not formed in int.
    gridValues_.assign(voxels, voxels + static_cast<size_t>(X) * Y * Z);
    momentTable_.assign(MomentCount(maxOrder), 0.0);
    ComputeSamples(xCOG, yCOG, zCOG, scale);
    Compute();
}

// An axis of n voxels has n + 1 boundaries. For n = 4, centre 2 and scale 0.5 the offset is -1 and
// the samples are -1, -0.5, 0, 0.5, 1. Moments already computed do not follow a change here until
// Compute runs again.
void ScaledGeometricalMoments::ComputeSamples(double xCOG, double yCOG, double zCOG, double scale)
{
    const double centre[3] = {xCOG, yCOG, zCOG};
    for (int a = 0; a < 3; ++a) {
        const double offset = -centre[a] * scale;
        axisSamples_[a].resize(gridDims_[a] + 1);
        for (int v = 0; v <= gridDims_[a]; ++v) {
            axisSamples_[a][v] = static_cast<double>(v) * scale + offset;
        }
    }
}

// For in = {2, 5} the result is {-2, -3, 5}. Needs n >= 1, room for n + 1 results, and no overlap,
// since in is still read after out is written.
void ScaledGeometricalMoments::ComputeDiffFunction(const double* in, double* out, int n)
{
    out[0] = -in[0];
    for (int v = 1; v < n; ++v) {
        out[v] = in[v - 1] - in[v];
    }
    out[n] = in[n - 1];
}

// Each call raises the power by one. Differences {-2, -3, 5} with samples 0, 1, 2 return 7 = 2 * 1
// + 5 * 1 on the first call and 17 = 2 * 1 + 5 * 3 on the second.
double ScaledGeometricalMoments::Multiply(double* diff, const double* samples, int n)
{
    double sum = 0.0;
    for (int v = 0; v < n; ++v) {
        diff[v] *= samples[v];
        sum += diff[v];
    }
    return sum;
}

// Also changes the layout: input lines lie one after another, while the output holds sample v of
// all lines together, as MultiplyLines expects.
void ScaledGeometricalMoments::ComputeDiffFunctions(const double* in, double* out, int n, int lines)
{
    for (int line = 0; line < lines; ++line) {
        out[line] = -in[static_cast<size_t>(line) * n];
    }
    for (int v = 1; v < n; ++v) {
        double* target = out + static_cast<size_t>(v) * lines;
        for (int line = 0; line < lines; ++line) {
            const double* values = in + static_cast<size_t>(line) * n;
            target[line] = values[v - 1] - values[v];
        }
    }
    double* last = out + static_cast<size_t>(n) * lines;
    for (int line = 0; line < lines; ++line) {
        last[line] = in[static_cast<size_t>(line) * n + n - 1];
    }
}

void ScaledGeometricalMoments::MultiplyLines(double* diff, const double* samples, int n, int lines, double* sums)
{
    for (int line = 0; line < lines; ++line) {
        sums[line] = 0.0;
    }
    for (int v = 0; v < n; ++v) {
        double* row = diff + static_cast<size_t>(v) * lines;
        const double sample = samples[v];
        for (int line = 0; line < lines; ++line) {
            row[line] *= sample;
            sums[line] += row[line];
        }
    }
}

void ScaledGeometricalMoments::Compute()
{
    // Init refuses sizes below 1, so empty values mean that no grid was ever set.
    if (gridValues_.empty()) {
        throw FatalError("ScaledGeometricalMoments::Compute before Init\n", -1);
    }
    const int X = gridDims_[0];
    const int Y = gridDims_[1];
    const int Z = gridDims_[2];
    const int rows = Y * Z;

    rowDiffs_.resize(static_cast<size_t>(X + 1) * rows);
    rowSums_.resize(rows);
    planeDiffs_.resize(static_cast<size_t>(Y + 1) * Z);
    planeSums_.resize(Z);
    lineDiffs_.resize(Z + 1);

    // Differences along the first axis are taken once; every degree i then
    // raises them by one more factor of the first axis' samples.
    ComputeDiffFunctions(gridValues_.data(), rowDiffs_.data(), X, rows);
    for (int i = 0; i <= momentOrder_; ++i) {
        // Runs before degree i is used, so the differences carry the power i + 1 that the integral
        // of x^i needs.
        MultiplyLines(rowDiffs_.data(), axisSamples_[0].data(), X + 1, rows, rowSums_.data());
        // Row r = y + Y * z, so the Z planes of rowSums_ are runs of Y values.
        ComputeDiffFunctions(rowSums_.data(), planeDiffs_.data(), Y, Z);
        for (int j = 0; j <= momentOrder_ - i; ++j) {
            MultiplyLines(planeDiffs_.data(), axisSamples_[1].data(), Y + 1, Z, planeSums_.data());
            ComputeDiffFunction(planeSums_.data(), lineDiffs_.data(), Z);
            for (int k = 0; k <= momentOrder_ - i - j; ++k) {
                const double integral = Multiply(lineDiffs_.data(), axisSamples_[2].data(), Z + 1);
                // The divisor completes the three integrals: M(1, 0, 2) is divided by 2 * 1 * 3 =
                // 6.
                momentTable_[MomentIndex(i, j, k, momentOrder_)] =
                    integral / static_cast<double>((i + 1) * (j + 1) * (k + 1));
            }
        }
    }
}
