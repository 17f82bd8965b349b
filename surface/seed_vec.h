#pragma once

#include "grid_geometry.h"
#include "grid_index_table.h"
#include "seed.h"
#include "volume_dx.h"

#include <vector>

namespace seedtools {

// The seeds of a run on the accessibility map's grid geometry. A seed's position in the list is its index, and the
// surface point it sits on carries that index as its seedIndex.
//
// The grid-position table maps the grid index of each seed's surface point to
// the seed's position. It describes the list as it was when it was last built:
// a lookup builds it when it holds no entry, mapSeedABC rebuilds it, and
// setSeeds rebuilds it for the new list. pushSeed leaves it as it is.
class SeedVec {
public:
    GridGeometry geometry;

    // Geometry 0, an empty list, an empty table.
    void init();
    void clear() { init(); }

    void reserveSeeds(int n);
    // Appends a copy; returns its index.
    int pushSeed(const Seed& s);
    int size() const { return static_cast<int>(seeds_.size()); }
    const SeedList& getSeeds() const { return seeds_; }

    // The seed at index i; outside 0..size-1 writes "cannot find seed with
    // ind " i to standard output and gives null.
    Seed* getSeed(int i);
    const Seed* getSeed(int i) const;
    // A copy of seed i; outside the list the run ends with the same message.
    Seed seedCopy(int i) const;
    // Grid index of seed i's surface point and 1, or -9999 (a, b, c untouched).
    int getABC(int& a, int& b, int& c, int i) const;

    // The seed at grid index (a, b, c), or null.
    Seed* getSeed(int a, int b, int c);
    const Seed* getSeed(int a, int b, int c) const;
    // Its position, or -1.
    int getSeedIndex(int a, int b, int c) const;
    // Rebuilds the table from the seeds' surface points; later seeds win.
    void mapSeedABC() const;

    // The list becomes `list` and the table is rebuilt.
    void setSeeds(SeedList list);

    // 1 when grid points 1 and 2 are closer than r grid steps (float distance).
    static int IN_RANGE(int a1, int b1, int c1, int a2, int b2, int c2, float r);
    // 1 when 0 <= a < nx, 0 <= b < ny and 0 <= c < nz.
    static int CHECK_RANGE(int a, int b, int c, int nx, int ny, int nz) {
        return (a >= 0 && a < nx && b >= 0 && b < ny && c >= 0 && c < nz) ? 1 : 0;
    }

    // 1.0 at the grid index of every seed's surface point, 0 elsewhere.
    VolumeDX getSeedsDX() const;

private:
    SeedList seeds_;
    mutable GridIndexTable abcIndex_;
};

}  // namespace seedtools
