#pragma once

namespace seedtools {

// Where a regular grid lies: point counts, spacing in Angstrom and the world
// position of the box centre. Positions are taken from the centre, never from
// an origin, so that every collection and map on one geometry gives the same
// floats for the same grid point.
struct GridGeometry {
    int counts[3] = {0, 0, 0};
    float spacing[3] = {0, 0, 0};
    float centre[3] = {0, 0, 0};

    // World position of grid point (a, b, c): centre + (index - (n - 1) / 2) *
    // spacing per axis, in double, stored as float.
    void worldPosition(int a, int b, int c, float& x, float& y, float& z) const;
    // Fractional grid position of a world position, not rounded.
    void gridPosition(float x, float y, float z, float& a, float& b, float& c) const;

    // (ny*a + b)*nz + c with no range test on a, b, c, so (a, b, nz) aliases
    // (a, b + 1, 0). Formed in 64 bits so that a far-off index cannot overflow;
    // callers compare it with size().
    long long key(int a, int b, int c) const;
    // nx * ny * nz, the number of values of a grid of this geometry; counts
    // that are negative or whose product leaves int are refused (FatalError).
    int size() const;

    bool operator==(const GridGeometry& other) const;
    bool operator!=(const GridGeometry& other) const { return !(*this == other); }
};

// World coordinate of grid index `index` along one axis of `count` points:
// centre + (index - (count - 1) / 2) * spacing, index and count through float,
// the arithmetic in double, the result stored as float.
float gridAxisPosition(int index, int count, float spacing, float centre);

}  // namespace seedtools
