#pragma once

#include "grid_box.h"

#include "grid_geometry.h"
#include "grid_index_table.h"
#include "surf.h"
#include "volume_dx.h"

#include <memory>
#include <vector>

namespace seedtools {

// The surface points of a run on the accessibility map's grid geometry. A
// point's position in the list is its index.
//
// Seeds link to a point by the list they were linked in and the index in it.
// Replacing the list (setSurfs, init, assignment) gives the collection a new
// list and leaves the old one alive for the seeds still linked to it; a list
// only ever grows, so a link can never dangle.
//
// The grid-position table describes the list as it was when it was last built:
// a lookup builds it when it holds no entry, mapSurfABC rebuilds it, and
// setSurfs rebuilds it for the new list. pushSurf leaves it as it is.
class SurfVec {
public:
    GridGeometry geometry;

    SurfVec();
    // Copies hold their own list: a copy's points are not the original's.
    SurfVec(const SurfVec& other);
    SurfVec& operator=(const SurfVec& other);
    // Takes the list itself, so the seeds linked to it stay linked to this
    // collection's points; `other` is left with a new empty list.
    SurfVec(SurfVec&& other);

    // Geometry 0, a new empty list, an empty table.
    void init();

    void reserveSurfs(int n);
    // Appends a copy; returns its index.
    int pushSurf(const Surf& s);
    int size() const { return static_cast<int>(surfs_->size()); }
    const SurfList& getSurfs() const { return *surfs_; }

    // The point at index i, or null outside 0..size-1.
    Surf* getSurf(int i);
    const Surf* getSurf(int i) const;
    // The point at grid index (a, b, c), or null.
    Surf* getSurf(int a, int b, int c);
    const Surf* getSurf(int a, int b, int c) const;
    // Its index in the list, or -1.
    int getSurfIndex(int a, int b, int c) const;
    // Rebuilds the grid-position table from the current list; later points win.
    void mapSurfABC() const;

    // The list becomes `list` (a new list; see above) and the table is rebuilt.
    void setSurfs(SurfList list);

    // 1.0 at every surface point's grid index, 0 elsewhere.
    VolumeDX getSurfsDX() const;
    // The value of property slot 1..7 at every surface point; any other slot
    // gives the occupancy grid.
    VolumeDX getSurfsDX(int slot) const;
    // Writes slot's values (as getSurfsDX) to the cells of the surface points
    // of `grid`, a grid of this surface's parameters that holds values at
    // those cells only: a grid of one slot then becomes the grid of another
    // without being made again.
    void writeValuesInto(int slot, VolumeDX& grid) const;
    // Slot's values (as getSurfsDX) on a box of the grid alone: the box's
    // points in the grid's own order, 0 where no surface point is.
    std::shared_ptr<double[]> windowValues(int slot, const GridBox& box) const;
    // For each of the slots, the box of the values other than 0.0 in the grid
    // of its values (as getSurfsDX makes it), found from one pass over the
    // points alone.
    std::vector<ValueBox> valueBoxes(const std::vector<int>& slots) const;

private:
    friend class Seed;
    const std::shared_ptr<SurfList>& sharedSurfs() const { return surfs_; }

    std::shared_ptr<SurfList> surfs_;
    mutable GridIndexTable abcIndex_;
};

}  // namespace seedtools
