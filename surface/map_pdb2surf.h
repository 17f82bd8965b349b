#pragma once

#include "atom_struct.h"
#include "grid_geometry.h"
#include "seed_vec.h"
#include "surf_vec.h"

#include <vector>

namespace seedtools {

// Spreads per-atom values of the molecule onto the surface points: slot 5
// takes the hydrogen-bond role (hbType) of the nearest atom within a radius,
// slot 7 its aromaticity (arom), slot 6 the sign of a distance-weighted sum of
// the hydrophobicity contributions (xlogp) of all atoms. The two nearest-atom
// passes also give the seed on a point the atoms within the radius and their
// residues (Seed::setcAcR); the later pass replaces the lists of the earlier.
//
// Every pass first stores each point's world position as recomputed from its
// grid index on the mapper's geometry, which is the collections'. The atoms
// are the mapper's own copy; the caller's structure is never changed. The
// passes handle the surface points on `threads` threads with the outcome,
// messages included, of a run on one.
class MapPdb2Surf {
public:
    MapPdb2Surf(std::vector<ATOMStruct> atoms, const GridGeometry& geometry);

    const std::vector<ATOMStruct>& atoms() const { return atoms_; }
    const GridGeometry& geometry() const { return geometry_; }

    // Slot 5 of every point within radiusA of an atom takes hbType of the
    // nearest one (the first in list order on a tie); the seed on such a
    // point, when `seeds` is given, gets the atoms in range and their
    // residues. Points out of range keep slot 5 and their seed's lists.
    void mapHydrogenBonds(SurfVec& surfaces, SeedVec* seeds, float radiusA, int threads = 1) const;
    // As mapHydrogenBonds, with arom into slot 7.
    void mapAromaticity(SurfVec& surfaces, SeedVec* seeds, float radiusA, int threads = 1) const;
    // Slot 6 of every point: +1, -1 or 0, the sign of the sum over the atoms
    // with a non-zero xlogp of xlogp / (1 + e^(d - 4)), d in Angstrom. No
    // radius plays a part and no seed lists are set.
    void mapHydrophobicity(SurfVec& surfaces, int threads = 1) const;

    // Fills `list` with the positions in atoms() of the atoms within radiusA
    // of (x, y, z), ascending, and returns the position of the nearest (0
    // when `list` is empty). Builds a cell grid for this one query; the
    // passes build one per pass.
    int nearestAtom(float x, float y, float z, float radiusA, std::vector<int>& list) const;

private:
    void mapNearestAtomProperty(SurfVec& surfaces, SeedVec* seeds, float radiusA, int slot,
                                float ATOMStruct::*value, int threads) const;

    std::vector<ATOMStruct> atoms_;
    GridGeometry geometry_;
};

}  // namespace seedtools
