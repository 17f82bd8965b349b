#pragma once

#include "volume_dx.h"

#include <array>
#include <vector>

namespace seedtools {

// How much of the sky a point in the solvent sees at the scale of a small
// molecule: rays leave the point in evenly spread directions, and a ray is
// blocked when it meets the molecule's interior within the reach. A point on
// a flat face sees half the sky; one inside a pocket sees little of it.
//
// The rays are walked on the grid itself: each direction becomes the list of
// grid offsets its samples fall on (one sample per smallest spacing, each
// rounded to the nearest point), so that a probe costs only look-ups in the
// solvent mask.
class SkyRays {
public:
    // `directions` spread over the sphere by the golden angle (deterministic,
    // no two alike), reaching `reachA` Angstrom on the grid of `solvent`.
    SkyRays(const VolumeDX& solvent, int directions, float reachA);

    int directions() const { return static_cast<int>(rays_.size()); }

    // The fraction of rays from grid point (a, b, c) that meet a point of
    // the interior (solvent value 0) before they leave the reach. A ray that
    // leaves the grid first is open: the map's border lies in the solvent.
    double buriedness(int a, int b, int c) const;

    // The unit vectors of the rays, in the order they are counted.
    static std::vector<std::array<double, 3>> spreadDirections(int directions);

private:
    const double* values_;
    int gs_[3];
    std::vector<std::vector<std::array<int, 3>>> rays_;
};

}  // namespace seedtools
