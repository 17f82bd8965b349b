/*
 * Measures how enclosed a grid point is by walking rays outwards until they hit the interior,
 * leave the grid or run out of samples. The constructor turns the unit directions into grid
 * offsets once, and buriedness() then only adds them to its start point. The solvent values are
 * held by pointer, not copied, so that grid must outlive the object.
 */
#include "buriedness.h"

#include "fatal_error.h"

#include <algorithm>
#include <cmath>

namespace seedtools {

std::vector<std::array<double, 3>> SkyRays::spreadDirections(int directions) {
    // Points on a spiral of equal-area bands: z steps evenly, the azimuth
    // turns by the golden angle, so no band or meridian is favoured.
    const double goldenAngle = M_PI * (3.0 - std::sqrt(5.0));
    std::vector<std::array<double, 3>> out;
    out.reserve(static_cast<std::size_t>(std::max(directions, 0)));
    for (int i = 0; i < directions; ++i) {
        // Takes the middle of each band, so no ray sits exactly on a pole: four directions give z
        // = 0.75, 0.25, -0.25 and -0.75.
        const double z = 1.0 - (2.0 * i + 1.0) / directions;
        const double r = std::sqrt(std::max(0.0, 1.0 - z * z));
        const double phi = goldenAngle * i;
        out.push_back({r * std::cos(phi), r * std::sin(phi), z});
    }
    return out;
}

SkyRays::SkyRays(const VolumeDX& solvent, int directions, float reachA) : values_(solvent.getGrid()) {
    if (directions < 1) throw FatalError("The pocket search needs at least one ray direction\n", 1);
    for (int axis = 0; axis < 3; ++axis) gs_[axis] = solvent.geometry.counts[axis];
    const float* del = solvent.geometry.spacing;
    const double step = std::min({del[0], del[1], del[2]});
    // The negated test also refuses a NaN step, which would slip through step <= 0.
    if (!(step > 0.0)) throw FatalError("The solvent grid of the pocket search has no spacing\n", 1);
    // Rounding up lets the last sample pass the reach by less than one step: a reach of 8 at a
    // step of 0.6 takes 14 samples, the last at 8.4.
    const int samples = static_cast<int>(std::ceil(reachA / step));
    for (const std::array<double, 3>& dir : spreadDirections(directions)) {
        std::vector<std::array<int, 3>> ray;
        for (int s = 1; s <= samples; ++s) {
            const double t = s * step;
            std::array<int, 3> offset{};
            for (int axis = 0; axis < 3; ++axis) {
                offset[static_cast<std::size_t>(axis)] =
                    static_cast<int>(std::lround(t * dir[static_cast<std::size_t>(axis)] / del[axis]));
            }
            // Samples finer than the grid fall on one point more than once.
            if (ray.empty() || ray.back() != offset) ray.push_back(offset);
        }
        rays_.push_back(std::move(ray));
    }
}

double SkyRays::buriedness(int a, int b, int c) const {
    int blocked = 0;
    for (const std::vector<std::array<int, 3>>& ray : rays_) {
        for (const std::array<int, 3>& o : ray) {
            const int i = a + o[0], j = b + o[1], k = c + o[2];
            // Tested before the look-up, because an offset past the end of one axis could
            // otherwise index a valid point in another row.
            if (i < 0 || j < 0 || k < 0 || i >= gs_[0] || j >= gs_[1] || k >= gs_[2]) break;
            if (values_[(static_cast<long long>(i) * gs_[1] + j) * gs_[2] + k] == 0.0) {
                // Stopping at the first hit counts a ray once, however much interior lies behind
                // it.
                ++blocked;
                break;
            }
        }
    }
    return static_cast<double>(blocked) / static_cast<double>(rays_.size());
}

}  // namespace seedtools
