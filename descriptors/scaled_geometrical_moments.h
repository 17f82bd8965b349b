#pragma once

#include <vector>

namespace seedtools {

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
// in place, so no power is ever recomputed. Only the values are read, not
// kept: the object holds the moments.
class ScaledGeometricalMoments {
public:
    ScaledGeometricalMoments() = default;
    ScaledGeometricalMoments(const double* voxels, int dim, double xCOG, double yCOG, double zCOG,
                             double scale, int maxOrder);
    // Copies the sizes, order, samples and moments, not the scratch space.
    ScaledGeometricalMoments(const ScaledGeometricalMoments& other);
    ScaledGeometricalMoments& operator=(const ScaledGeometricalMoments& other);

    // Computes all moments of the X * Y * Z values (every size at least 1).
    void Init(const double* voxels, int X, int Y, int Z, double xCOG, double yCOG, double zCOG,
              double scale, int maxOrder);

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

    // The difference functions of many lines of a grid, each line's entries
    // that are zero left out when zeros may be dropped: with finite samples
    // such an entry stays a zero whatever it is multiplied by, and adding a
    // zero to a sum that starts at +0 changes nothing, so every sum comes out
    // bit for bit as the sum over all entries in order. Most lines of a local
    // surface cube are empty, and a run of equal values has differences at
    // its two ends only.
    class SparseDiffs {
    public:
        // The difference functions of `lines` lines of n values each, line l
        // at in[l * n .. l * n + n - 1].
        void Build(const double* in, int n, int lines, bool dropZeros);
        // Replaces every entry by itself times the sample of its position and
        // sets sums[l] to the sum of line l's entries, in position order.
        void Multiply(const double* samples, double* sums);

    private:
        std::vector<int> lineStart_;  // entries of line l: [lineStart_[l], lineStart_[l + 1])
        std::vector<int> position_;
        std::vector<double> value_;
    };

private:
    void ComputeSamples(double xCOG, double yCOG, double zCOG, double scale);
    void Compute(const double* voxels);

    int gridDims_[3] = {0, 0, 0};
    int momentOrder_ = 0;
    std::vector<double> axisSamples_[3];
    std::vector<double> momentTable_;

    // Scratch of Compute, kept between grids to avoid reallocation.
    SparseDiffs rowDiffs_;            // along the first axis, Y * Z rows
    std::vector<double> rowSums_;     // one per row
    SparseDiffs planeDiffs_;          // along the second axis, Z planes
    std::vector<double> planeSums_;   // one per plane
    std::vector<double> lineDiffs_;   // Z + 1
};

}  // namespace seedtools
