#pragma once

#include "seed_vec.h"
#include "surf_vec.h"
#include "volume_dx.h"

#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace seedtools {

using VoxelValue = std::function<double(int x, int y, int z)>;

// A property grid of n^3 points at 1 A spacing centred on the origin, so grid
// point (7, 7, 7) of a 15-point grid lies at (0, 0, 0).
inline VolumeDX makeGrid(int n, const VoxelValue& value) {
    VolumeDX grid;
    grid.setGeometry({{n, n, n}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}});
    grid.setGrid(makeGridValues(n * n * n));
    double* values = grid.getGrid();
    for (int x = 0; x < n; ++x) {
        for (int y = 0; y < n; ++y) {
            for (int z = 0; z < n; ++z) values[(x * n + y) * n + z] = value(x, y, z);
        }
    }
    return grid;
}

// Surface points and seeds on such a grid, built the way the surface builder
// leaves them: every seed linked to its point, the point knowing its seed.
struct LocalScene {
    SurfVec surfaces;
    SeedVec seeds;
    int n;

    explicit LocalScene(int edge) : n(edge) {
        surfaces.geometry = {{n, n, n}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
        seeds.geometry = {{n, n, n}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
        surfaces.reserveSurfs(n * n * n);
    }

    // A surface point at every voxel where `onSurface` holds, slot `slot`
    // taking `value` there. Call once, before adding seeds.
    void fill(const std::function<bool(int, int, int)>& onSurface, int slot, const VoxelValue& value) {
        for (int x = 0; x < n; ++x) {
            for (int y = 0; y < n; ++y) {
                for (int z = 0; z < n; ++z) {
                    if (!onSurface(x, y, z)) continue;
                    float wx, wy, wz;
                    surfaces.geometry.worldPosition(x, y, z, wx, wy, wz);
                    Surf s;
                    s.init(wx, wy, wz, x, y, z, (x * n + y) * n + z);
                    s.setPro(1.0, 0);
                    s.setPro(value(x, y, z), slot);
                    surfaces.pushSurf(s);
                }
            }
        }
    }

    // A seed on the surface point (x, y, z) whose own position lies `shift`
    // grid steps off that point.
    void addSeed(int x, int y, int z, std::array<float, 3> shift = {0, 0, 0}) {
        float wx, wy, wz;
        surfaces.geometry.worldPosition(x, y, z, wx, wy, wz);
        Seed s;
        s.init(wx + shift[0], wy + shift[1], wz + shift[2]);
        s.setSurf(surfaces, surfaces.getSurfIndex(x, y, z));
        const int i = seeds.pushSeed(s);
        seeds.getSeed(i)->setSeedIndex(i);
    }

    VolumeDX grid(int slot) const { return surfaces.getSurfsDX(slot); }
};

// Local position of grid voxel (x, y, z) in the cube of half width r around
// `start`, as an index of the W^3 values (lz fastest).
inline std::size_t cubeIndex(const std::array<int, 3>& start, int r, int x, int y, int z) {
    const int W = 2 * r + 1;
    return static_cast<std::size_t>(((x - start[0] + r) * W + (y - start[1] + r)) * W + (z - start[2] + r));
}

inline double distance(const std::array<float, 3>& g, int x, int y, int z) {
    const double dx = g[0] - x, dy = g[1] - y, dz = g[2] - z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace seedtools
