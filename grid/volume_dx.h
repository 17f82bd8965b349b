#pragma once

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
    float del[3] = {0, 0, 0};  // spacing dx, dy, dz in Angstrom
    int gs[3] = {0, 0, 0};     // point counts nx, ny, nz
    float min[3] = {0, 0, 0};  // world position of point (0, 0, 0)
    float cen[3] = {0, 0, 0};  // centre of the box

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

    void getGs(int& nx, int& ny, int& nz) const;
    void setGs(int nx, int ny, int nz);
    void getDel(float& dx, float& dy, float& dz) const;
    void setDel(float dx, float dy, float dz);
    void getMin(float& x, float& y, float& z) const;
    void setMin(float x, float y, float z);
    // Counts, spacing and the centre derived from the origin (never `cen`).
    void getPara(int& nx, int& ny, int& nz, float& dx, float& dy, float& dz,
                 float& cx, float& cy, float& cz) const;
    void setPara(int nx, int ny, int nz, float dx, float dy, float dz,
                 float cx, float cy, float cz);
    void worldPosition(int i, int j, int k, float& x, float& y, float& z) const;

    double* getGrid() const { return grid_.get(); }
    const std::shared_ptr<double[]>& sharedGrid() const { return grid_; }
    void setGrid(std::shared_ptr<double[]> values);
    void printPara() const;
    void clear();

    // nx * ny * nz as the signed 32-bit count the index layout uses.
    int size() const { return gs[0] * gs[1] * gs[2]; }

private:
    void refreshCen();
    // The printing and the parameters of makeCompact, for a cube of `side`
    // points about grid point `centre`.
    void announceCompact(const int centre[3], int side);

    std::shared_ptr<double[]> grid_;
};

// World coordinate of grid index `index` along one axis of `count` points:
// centre + (index - (count - 1) / 2) * spacing, index and count through float,
// the arithmetic in double, the result stored as float.
float gridAxisPosition(int index, int count, float spacing, float centre);

// A fresh array of n zeros.
std::shared_ptr<double[]> makeGridValues(int n);

}  // namespace seedtools
