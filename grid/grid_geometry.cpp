/*
 * Computes world positions, fractional grid positions, keys and sizes from a grid's counts,
 * spacing and centre. gridAxisPosition does the work for one axis, and worldPosition calls it
 * three times. None of the methods changes the geometry.
 */
#include "grid_geometry.h"

#include "fatal_error.h"

#include <climits>
#include <string>

namespace seedtools {

// With 4 points, spacing 0.5 and centre 10, half is 1.5, so index 0 lies at 9.25 and index 3 at
// 10.75; the centre falls between points 1 and 2.
float gridAxisPosition(int index, int count, float spacing, float centre) {
    const double half = (static_cast<double>(static_cast<float>(count)) - 1.0) / 2.0;
    return static_cast<float>(static_cast<double>(centre) +
                              (static_cast<double>(static_cast<float>(index)) - half) * static_cast<double>(spacing));
}

void GridGeometry::worldPosition(int a, int b, int c, float& x, float& y, float& z) const {
    x = gridAxisPosition(a, counts[0], spacing[0], centre[0]);
    y = gridAxisPosition(b, counts[1], spacing[1], centre[1]);
    z = gridAxisPosition(c, counts[2], spacing[2], centre[2]);
}

void GridGeometry::gridPosition(float x, float y, float z, float& a, float& b, float& c) const {
    const float pos[3] = {x, y, z};
    float out[3];
    for (int axis = 0; axis < 3; ++axis) {
        // The offset in steps is a float quotient; the half count and the sum are double.
        const float steps = (pos[axis] - centre[axis]) / spacing[axis];
        const double half = (static_cast<double>(static_cast<float>(counts[axis])) - 1.0) / 2.0;
        out[axis] = static_cast<float>(half + static_cast<double>(steps));
    }
    a = out[0];
    b = out[1];
    c = out[2];
}

long long GridGeometry::key(int a, int b, int c) const {
    // A key in range does not prove the indices were: with nz = 4, (0, 1, -1) gives 3, which is
    // also the key of (0, 0, 3).
    return (static_cast<long long>(counts[1]) * a + b) * counts[2] + c;
}

int GridGeometry::size() const {
    const long long n = static_cast<long long>(counts[0]) * counts[1] * counts[2];
    if (counts[0] < 0 || counts[1] < 0 || counts[2] < 0 || n > INT_MAX) {
        throw FatalError("grid counts " + std::to_string(counts[0]) + " " + std::to_string(counts[1]) + " " +
                             std::to_string(counts[2]) + " are not usable\n",
                         -1);
    }
    return static_cast<int>(n);
}

bool GridGeometry::operator==(const GridGeometry& other) const {
    // Compared as numbers: a NaN spacing or centre matches nothing.
    for (int a = 0; a < 3; ++a) {
        // Equality is exact, with no tolerance, so a spacing that differs in its last bit makes
        // another geometry. One with a NaN does not even equal itself.
        if (counts[a] != other.counts[a] || spacing[a] != other.spacing[a] || centre[a] != other.centre[a]) {
            return false;
        }
    }
    return true;
}

}  // namespace seedtools
