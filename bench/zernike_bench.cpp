// Mean time of one ZernikeDescriptor::ComputeLocal on a 27^3 cube at order 15,
// the size of a local cube of radius 13 voxels and the default order.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "zernike_descriptor.h"

using namespace seedtools;

int main()
{
    const int D = 27;
    const int order = 15;
    const int repetitions = 300;

    // A curved surface layer through the cube, like the surface voxels a seed sees.
    std::vector<double> cube(static_cast<size_t>(D) * D * D, 0.0);
    const double middle = (D - 1) / 2.0;
    for (int z = 0; z < D; ++z) {
        for (int y = 0; y < D; ++y) {
            for (int x = 0; x < D; ++x) {
                const double dx = x - middle, dy = y - middle, dz = z - middle + 30.0;
                const double toSurface = std::sqrt(dx * dx + dy * dy + dz * dz) - 30.0;
                const double toMiddle = std::sqrt(dx * dx + dy * dy + (z - middle) * (z - middle));
                if (std::fabs(toSurface) < 1.5 && toMiddle <= 13.0) {
                    cube[x + D * (y + D * z)] = 1.0;
                }
            }
        }
    }

    const auto initStart = std::chrono::steady_clock::now();
    ZernikeDescriptor descriptor;
    descriptor.Init(order);
    const std::chrono::duration<double, std::milli> initTime = std::chrono::steady_clock::now() - initStart;

    std::chrono::duration<double, std::milli> computeTime(0.0);
    std::vector<float> invariants;
    for (int r = 0; r < repetitions; ++r) {
        std::vector<double> grid = cube;  // ComputeLocal cuts the caller's grid
        const auto start = std::chrono::steady_clock::now();
        descriptor.ComputeLocal(grid.data(), D);
        computeTime += std::chrono::steady_clock::now() - start;
        descriptor.SaveInvariants(invariants);
    }
    std::printf("ZernikeDescriptor order %d: Init %.3f ms; ComputeLocal on %d^3 voxels: %.4f ms mean over %d runs\n",
                order, initTime.count(), D, computeTime.count() / repetitions, repetitions);
    std::printf("first invariants: %g %g %g\n", invariants[1], invariants[2], invariants[3]);
    return 0;
}
