#pragma once

#include <cstdint>
#include <vector>

namespace seedtools {

// A cubic test grid, voxel (x, y, z) at x + D * (y + D * z), the layout the
// moment classes read.
struct VoxelGrid {
    int D;
    std::vector<double> values;

    explicit VoxelGrid(int edge) : D(edge), values(static_cast<size_t>(edge) * edge * edge, 0.0) {}
    double& at(int x, int y, int z) { return values[x + D * (y + D * z)]; }
    double at(int x, int y, int z) const { return values[x + D * (y + D * z)]; }
};

// Deterministic pseudo-random numbers in [0, 1), the same on every platform.
class TestRandom {
public:
    explicit TestRandom(uint64_t seed) : state_(seed) {}
    double next()
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state_ >> 11) / 9007199254740992.0;
    }

private:
    uint64_t state_;
};

// An irregular blob: voxels inside a ball of the given radius around the
// grid's middle, each kept with probability keep, with values drawn from
// [1, 1 + spread) (spread 0: every kept voxel is 1).
inline VoxelGrid makeBlob(int D, double radius, double keep, double spread, uint64_t seed)
{
    VoxelGrid grid(D);
    TestRandom random(seed);
    const double middle = (D - 1) / 2.0;
    for (int z = 0; z < D; ++z) {
        for (int y = 0; y < D; ++y) {
            for (int x = 0; x < D; ++x) {
                const double dx = x - middle, dy = y - middle, dz = z - middle;
                const bool inside = dx * dx + dy * dy + dz * dz <= radius * radius;
                const double draw = random.next();
                const double value = 1.0 + spread * random.next();
                if (inside && draw < keep) {
                    grid.at(x, y, z) = value;
                }
            }
        }
    }
    return grid;
}

}  // namespace seedtools
