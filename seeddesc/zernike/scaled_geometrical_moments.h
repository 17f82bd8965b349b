#pragma once

#include <vector>

// Geometric moments M(i, j, k), i + j + k <= maxOrder, of a voxel grid whose
// voxels are cubes of constant density: each monomial x^i y^j z^k is integrated
// exactly over each cube, after shifting the grid by a centre and scaling it.
//
// Voxel (x, y, z) is element x + X * (y + Y * z): the first axis varies fastest.
// Voxel v of an axis spans the samples v and v + 1, sample v being
// v * scale - centre * scale; centre 0 and scale 1 put voxel v on [v, v + 1].
//
// The moments are evaluated separably with difference functions and running
// powers: each pass multiplies the stored differences by one more sample factor
// in place, so no power is ever recomputed.
class ScaledGeometricalMoments {
public:
    ScaledGeometricalMoments() = default;
    ScaledGeometricalMoments(const double* voxels, int dim, double xCOG, double yCOG, double zCOG,
                             double scale, int maxOrder);
    // Copies the sizes, order, samples, values and moments, not the scratch space.
    ScaledGeometricalMoments(const ScaledGeometricalMoments& other);
    ScaledGeometricalMoments& operator=(const ScaledGeometricalMoments& other);

    // Copies the X * Y * Z values (every size at least 1) and computes all moments.
    void Init(const double* voxels, int X, int Y, int Z, double xCOG, double yCOG, double zCOG,
              double scale, int maxOrder);
    void ComputeSamples(double xCOG, double yCOG, double zCOG, double scale);
    void Compute();

    // Requires i, j, k >= 0 and i + j + k <= GetOrder().
    double GetMoment(int i, int j, int k) const { return momentTable_[MomentIndex(i, j, k, momentOrder_)]; }
    int GetOrder() const { return momentOrder_; }
    // All moments, rows i, then j, then k; M(i, j, k) is element MomentIndex(i, j, k, GetOrder()).
    const double* GetMomentTable() const { return momentTable_.data(); }

    // Position of M(i, j, k) in the triangular table of the given order.
    static int MomentIndex(int i, int j, int k, int order)
    {
        const int planes = order + 1;
        const int rest = planes - i;
        const int before = planes * (planes + 1) * (planes + 2) / 6 - rest * (rest + 1) * (rest + 2) / 6;
        const int rowLength = order - i + 1;
        return before + j * rowLength - j * (j - 1) / 2 + k;
    }
    static int MomentCount(int order) { return (order + 1) * (order + 2) * (order + 3) / 6; }

    // out[0 .. n] = differences of in[0 .. n-1]: sum_v out[v] * s[v]^p equals
    // sum_v in[v] * (s[v+1]^p - s[v]^p).
    static void ComputeDiffFunction(const double* in, double* out, int n);
    // Replaces diff[v] by diff[v] * samples[v] and returns their sum, in order v = 0 .. n-1.
    static double Multiply(double* diff, const double* samples, int n);

private:
    // The same two steps for `lines` lines at once, kept interleaved
    // (element v of line l at v * lines + l) so that neighbouring lines share
    // vector registers; every line is still summed in sample order.
    static void ComputeDiffFunctions(const double* in, double* out, int n, int lines);
    static void MultiplyLines(double* diff, const double* samples, int n, int lines, double* sums);

    int gridDims_[3] = {0, 0, 0};
    int momentOrder_ = 0;
    std::vector<double> axisSamples_[3];
    std::vector<double> gridValues_;
    std::vector<double> momentTable_;

    // Scratch of Compute, kept between grids to avoid reallocation.
    std::vector<double> rowDiffs_;    // (X + 1) per row, Y * Z rows
    std::vector<double> rowSums_;     // one per row
    std::vector<double> planeDiffs_;  // (Y + 1) per plane, Z planes
    std::vector<double> planeSums_;   // one per plane
    std::vector<double> lineDiffs_;   // Z + 1
};
