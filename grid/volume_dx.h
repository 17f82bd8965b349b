#pragma once

#include "grid_geometry.h"

#include <memory>
#include <string>

namespace seedtools {

// The smallest box of grid indices that holds every value other than 0.0
// (NaN included); lo 999999 and hi 0 on every axis when there is none.
struct ValueBox {
    int lo[3] = {999999, 999999, 999999};
    int hi[3] = {0, 0, 0};

    void add(int i, int j, int k) {
        const int p[3] = {i, j, k};
        for (int a = 0; a < 3; ++a) {
            if (p[a] < lo[a]) lo[a] = p[a];
            if (p[a] > hi[a]) hi[a] = p[a];
        }
    }
};

// Regular grid of double values: nx * ny * nz points, point (i, j, k) stored at
// element (i * ny + j) * nz + k (z fastest), the order of an OpenDX data block.
// Copies share one value array; it is released after its last user lets go.
class VolumeDX {
public:
    // Counts, spacing and centre: world positions are taken from these.
    GridGeometry geometry;
    float min[3] = {0, 0, 0};  // world position of point (0, 0, 0), as a DX file gives it

    void readDX(const std::string& path);
    void writeDX(const std::string& path) const;
    // The grid becomes the cube about its values other than 0.0 (NaN
    // included): centred on the middle of their box, 1.4 times its largest
    // extent across; the old and the new parameters are printed.
    void makeCompact();
    // Prints what makeCompact prints, and changes nothing.
    void printCompact() const;
    // The same for a grid whose values other than 0.0 span `values`, known
    // without a scan of the grid.
    void printCompact(const ValueBox& values) const;

    // The geometry with its centre derived from the origin, as a map read
    // from a file defines it. For a grid placed by setGeometry the float
    // round trip through the origin may move the centre by an ulp; the checks
    // that a map lies on the seeds' grid compare this form, as a file gives it.
    GridGeometry geometryFromOrigin() const;
    // Places the grid: the geometry as given, the origin derived from it.
    void setGeometry(const GridGeometry& g);

    double* getGrid() const { return grid_.get(); }
    const std::shared_ptr<double[]>& sharedGrid() const { return grid_; }
    void setGrid(std::shared_ptr<double[]> values);
    void printPara() const;
    void clear();

    // nx * ny * nz as the signed 32-bit count the index layout uses.
    int size() const { return geometry.counts[0] * geometry.counts[1] * geometry.counts[2]; }

private:
    void refreshCen();
    // The printing and the parameters of makeCompact, for a cube of `side`
    // points about grid point `centre`.
    void announceCompact(const int centre[3], int side);

    std::shared_ptr<double[]> grid_;
};

// A fresh array of n zeros.
std::shared_ptr<double[]> makeGridValues(int n);

// A grid of zeros placed on `geometry`.
VolumeDX zeroGrid(const GridGeometry& geometry);

}  // namespace seedtools
