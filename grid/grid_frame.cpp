/*
 * Converts between grid indices and world positions from stored counts, spacing and box centre.
 * Both directions put the centre at index (n - 1) / 2 of an axis, so one undoes the other up to
 * rounding. makeEmptyGrid copies the parameters into a map and takes its length from gridSize, so
 * refused counts throw before values are made.
 */
#include "grid_frame.h"

#include "fatal_error.h"

#include <climits>
#include <string>

namespace seedtools {

void GridFrame::setPara(int nx, int ny, int nz, float dx, float dy, float dz, float cx, float cy,
                        float cz) {
    gs[0] = nx;
    gs[1] = ny;
    gs[2] = nz;
    del[0] = dx;
    del[1] = dy;
    del[2] = dz;
    cen[0] = cx;
    cen[1] = cy;
    cen[2] = cz;
}

void GridFrame::getPara(int& nx, int& ny, int& nz, float& dx, float& dy, float& dz, float& cx,
                        float& cy, float& cz) const {
    nx = gs[0];
    ny = gs[1];
    nz = gs[2];
    dx = del[0];
    dy = del[1];
    dz = del[2];
    cx = cen[0];
    cy = cen[1];
    cz = cen[2];
}

void GridFrame::worldPosition(int a, int b, int c, float& x, float& y, float& z) const {
    x = gridAxisPosition(a, gs[0], del[0], cen[0]);
    y = gridAxisPosition(b, gs[1], del[1], cen[1]);
    z = gridAxisPosition(c, gs[2], del[2], cen[2]);
}

void GridFrame::gridPosition(float x, float y, float z, float& a, float& b, float& c) const {
    const float pos[3] = {x, y, z};
    float out[3];
    for (int axis = 0; axis < 3; ++axis) {
        // The offset in steps is a float quotient; the half count and the sum are double.
        const float steps = (pos[axis] - cen[axis]) / del[axis];
        // The index at which the centre lies. With 5 points, centre 10 and spacing 0.5, position
        // 11 is 2 steps off and half is 2, which gives 4, the last point.
        const double half = (static_cast<double>(static_cast<float>(gs[axis])) - 1.0) / 2.0;
        out[axis] = static_cast<float>(half + static_cast<double>(steps));
    }
    a = out[0];
    b = out[1];
    c = out[2];
}

long long GridFrame::gridKey(int a, int b, int c) const {
    // c runs fastest. With counts 2, 3, 4 the point (1, 2, 3) gives (3*1 + 2)*4 + 3 = 23, the last
    // of 24 keys.
    return (static_cast<long long>(gs[1]) * a + b) * gs[2] + c;
}

int GridFrame::gridSize() const {
    const long long n = static_cast<long long>(gs[0]) * gs[1] * gs[2];
    // A count of zero is accepted and gives a size of 0.
    if (gs[0] < 0 || gs[1] < 0 || gs[2] < 0 || n > INT_MAX) {
        throw FatalError("grid counts " + std::to_string(gs[0]) + " " + std::to_string(gs[1]) + " " +
                             std::to_string(gs[2]) + " are not usable\n",
                         -1);
    }
    return static_cast<int>(n);
}

VolumeDX GridFrame::makeEmptyGrid() const {
    VolumeDX grid;
    grid.setPara(gs[0], gs[1], gs[2], del[0], del[1], del[2], cen[0], cen[1], cen[2]);
    grid.setGrid(makeGridValues(gridSize()));
    return grid;
}

void GridFrame::resetFrame() { setPara(0, 0, 0, 0, 0, 0, 0, 0, 0); }

}  // namespace seedtools
