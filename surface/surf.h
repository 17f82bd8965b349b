#pragma once

#include "large_block.h"

namespace seedtools {

// One surface point on the accessibility map's grid, with its eight property
// slots: 0 surface (1.0), 1 unused, 2 mean potential around a seed, 3 potential
// sign, 4 visibility, 5 hydrogen-bond role, 6 hydrophobicity, 7 aromaticity.
struct Surf {
    static constexpr int kSlots = 8;

    float x = 0, y = 0, z = 0;  // world position in Angstrom
    int a = 0, b = 0, c = 0;    // grid index along x, y, z
    int index = 0;              // (ny*a + b)*nz + c in the accessibility grid, fixed at creation
    int seedIndex = -1;         // position of the seed sitting here, -1 when none
    double pro[kSlots] = {0, 0, 0, 0, 0, 0, 0, 0};

    void init(float px, float py, float pz, int ia, int ib, int ic, int gridIndex);
    void getXYZ(float& px, float& py, float& pz) const;
    void setXYZ(float px, float py, float pz);
    void getABC(int& ia, int& ib, int& ic) const;
    int getSeedIndex() const { return seedIndex; }
    void setSeedIndex(int i) { seedIndex = i; }
    // A slot outside 0..7 ends the run ("property index not valid", status -1).
    double getPro(int slot) const;
    void setPro(double value, int slot);
};

// A whole map's surface holds tens of thousands of points.
using SurfList = LargeVector<Surf>;

}  // namespace seedtools
