#pragma once

#include "seed_vec.h"
#include "surf_vec.h"
#include "volume_dx.h"

#include <string>

namespace seedtools {

// Builds the surface model from the two maps an APBS run writes: surface
// points where the molecule's interior meets the solvent through a grid face,
// one seed per solvent-side surface point, the solvent mask for pocket
// extraction and visibility, and the sign of the potential on the surface.
//
// Order of use: setSeedVec, setSurfVec, readaccLig, calSurf, calSurfFilled;
// with a potential map also readpotLig (at any time) and calSurfPot (after
// calSurf).
class Apbs2DX {
public:
    VolumeDX accDX;     // accessibility map as read, then its interior mask
    VolumeDX potDX;     // potential map as read, then its sign mask
    VolumeDX filledDX;  // 1 at solvent points

    void setSeedVec(SeedVec* seeds) { seedVec_ = seeds; }
    void setSurfVec(SurfVec* surfaces) { surfVec_ = surfaces; }

    void readacc(const std::string& path);
    // Then accDX holds 1 where the map is not exactly 1.0 (interior, fractional
    // values and NaN included) and 0 in solvent-accessible space.
    void readaccLig(const std::string& path);
    void readpot(const std::string& path);
    // Then potDX holds the sign of the negated potential: +1 for a potential
    // below -0.0001 kT/e, -1 above +0.0001, 0 in between (the negation is
    // rounded to float before the comparison).
    void readpotLig(const std::string& path);

    // Fills both collections from the interior mask, examining the solvent
    // points at least `margin` (>= 1) points away from every face of the grid.
    void calSurf(int margin);
    // Slot 3 of every surface point takes the sign mask at its grid index.
    // A potential map whose counts differ from the accessibility map's ends
    // the run (status 1) with a message naming both files.
    void calSurfPot();
    // Turns the interior mask into the solvent mask in place: accDX gives its
    // values to filledDX and holds none after this.
    void calSurfFilled();
    // Shares filledDX's values.
    VolumeDX getSurfFilled() const { return filledDX; }
    // Releases the values of the three grids.
    void clear();

private:
    SeedVec* seedVec_ = nullptr;
    SurfVec* surfVec_ = nullptr;
    std::string accPath_;
    std::string potPath_;
    bool surfaceBuilt_ = false;
};

}  // namespace seedtools
