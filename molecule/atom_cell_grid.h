#pragma once

#include "atom_struct.h"

#include <cmath>
#include <vector>

namespace seedtools {

// Distance in Angstrom between two positions as the atom passes measure it:
// differences, squares and their sum in float, in this order, then the float
// square root. Whether an atom is within a radius is decided on this value.
inline float floatDistance(float x1, float y1, float z1, float x2, float y2, float z2) {
    const float dx = x1 - x2, dy = y1 - y2, dz = z1 - z2;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The atoms of a list binned into cubic cells, so that the atoms within a
// fixed radius of a point are found without visiting the whole list. It finds
// exactly the atoms that a scan of the list finds with
// floatDistance(point, atom) <= radius, and gives them in list order.
class AtomCellGrid {
public:
    AtomCellGrid(const std::vector<ATOMStruct>& atoms, float radiusA);

    float radius() const { return radius_; }
    // Empties `found`, then fills it with the list positions, ascending, of
    // the atoms within the radius of (x, y, z).
    void atomsWithin(float x, float y, float z, std::vector<int>& found) const;

private:
    struct Position {
        float x, y, z;
    };

    bool within(float x, float y, float z, int atom) const;
    // Cell of a coordinate along one axis, clamped into the grid. Atoms and
    // query bounds go through this same computation, so an atom inside a
    // query's bounds always lies in a cell the query visits.
    int cellAlong(int axis, double coordinate) const;

    float radius_;
    std::vector<Position> positions_;  // every atom, by list position
    double cellSize_ = 1.0;            // Angstrom
    double origin_[3] = {0, 0, 0};     // lowest corner of the finite atoms' box
    int cells_[3] = {0, 0, 0};         // all 0 when no atom has a finite position
    // Atoms of cell (i*cy + j)*cz + k are cellAtoms_[cellStart_[cell] ..
    // cellStart_[cell + 1]), ascending.
    std::vector<int> cellStart_;
    std::vector<int> cellAtoms_;
};

}  // namespace seedtools
