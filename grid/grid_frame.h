#pragma once

#include "volume_dx.h"

namespace seedtools {

// The grid parameters that the surface and the seed collection carry: the
// accessibility map's counts, spacing (Angstrom) and box centre. The origin is
// never stored; world positions are taken from the centre.
struct GridFrame {
    float cen[3] = {0, 0, 0};
    float del[3] = {0, 0, 0};
    int gs[3] = {0, 0, 0};

    void setPara(int nx, int ny, int nz, float dx, float dy, float dz, float cx, float cy, float cz);
    void getPara(int& nx, int& ny, int& nz, float& dx, float& dy, float& dz, float& cx, float& cy,
                 float& cz) const;

    // World position of grid point (a, b, c), by VolumeDX::worldPosition, so
    // that both give identical floats.
    void worldPosition(int a, int b, int c, float& x, float& y, float& z) const;
    // Fractional grid position of a world position, not rounded.
    void gridPosition(float x, float y, float z, float& a, float& b, float& c) const;

    // (ny*a + b)*nz + c with no range test on a, b, c, so (a, b, nz) aliases
    // (a, b + 1, 0). Formed in 64 bits so that a far-off index cannot overflow;
    // callers compare it with gridSize().
    long long gridKey(int a, int b, int c) const;
    // nx * ny * nz, the number of values of a grid on these parameters; counts
    // that are negative or whose product leaves int are refused (FatalError).
    int gridSize() const;
    // A grid of zeros on these parameters.
    VolumeDX makeEmptyGrid() const;

protected:
    void resetFrame();
};

}  // namespace seedtools
