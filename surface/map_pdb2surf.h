#pragma once

#include "atom_struct.h"
#include "grid_frame.h"
#include "seed_vec.h"
#include "surf_vec.h"

#include <vector>

namespace seedtools {

// Spreads per-atom values of the molecule onto the surface points: slot 5
// takes the hydrogen-bond role (hbType) of the nearest atom within the radius,
// slot 7 its aromaticity (arom), slot 6 the sign of a distance-weighted sum of
// the hydrophobicity contributions (xlogp) of all atoms. The two nearest-atom
// passes also give the seed on a point the atoms within the radius and their
// residues (Seed::setcAcR); the later pass replaces the lists of the earlier.
//
// Every pass first stores each point's world position as recomputed from its
// grid index with this mapper's grid parameters. The atoms are the mapper's
// own copy; the caller's structure is never changed. The collections are
// owned by the caller and must outlive the call. The grid parameters (cen,
// del, gs and setPara from GridFrame) are those of the collections.
class MapPdb2Surf : public GridFrame {
public:
    std::vector<ATOMStruct> pdb;       // the atoms whose values are mapped
    float radius = 0;                  // search radius, Angstrom
    SurfVec* surfVec = nullptr;        // the points written; none: nothing is mapped
    SeedVec* seedVec = nullptr;        // the seeds given lists; none: no lists are set

    // No atoms; radius and grid parameters 0 (pointers kept).
    void init();
    void setPdb(std::vector<ATOMStruct> atoms) { pdb = std::move(atoms); }
    void setRadius(float r) { radius = r; }
    void setSurfVec(SurfVec* p) { surfVec = p; }
    void setSeedVec(SeedVec* p) { seedVec = p; }

    // Each sets atoms, radius, grid parameters and both collections, then
    // runs its pass: hydrogen-bond roles, hydrophobicity, aromaticity.
    void mapHB(std::vector<ATOMStruct> atoms, float r, int nx, int ny, int nz, float dx, float dy,
               float dz, float cx, float cy, float cz, SurfVec* surfs, SeedVec* seeds, int threads = 1);
    void map_XlogP(std::vector<ATOMStruct> atoms, float r, int nx, int ny, int nz, float dx,
                   float dy, float dz, float cx, float cy, float cz, SurfVec* surfs, SeedVec* seeds,
                   int threads = 1);
    void map_aromaticity(std::vector<ATOMStruct> atoms, float r, int nx, int ny, int nz, float dx,
                         float dy, float dz, float cx, float cy, float cz, SurfVec* surfs,
                         SeedVec* seeds, int threads = 1);

    // The passes handle the surface points on `threads` threads with the
    // outcome, messages included, of a run on one.
    //
    // Slot 5 of every point within the radius of an atom takes hbType of
    // the nearest one (the first in list order on a tie); the seed on such a
    // point gets the atoms in range and their residues. Points out of range
    // keep slot 5 and their seed's lists.
    void mapHBondVec(int threads = 1);
    // Slot 6 of every point: +1, -1 or 0, the sign of the sum over the atoms
    // with a non-zero xlogp of xlogp / (1 + e^(d - 4)), d in Angstrom. The
    // radius plays no part and no seed lists are set.
    void map_XlogP_MHP(int threads = 1);
    // As mapHBondVec, with arom into slot 7.
    void map_arom_to_grid(int threads = 1);

    // World position of grid point (a, b, c) from this mapper's parameters:
    // cen + (index - (n - 1)/2) * del per axis, in double, stored as float;
    // the same floats as the collections' worldPosition.
    void trans2OrgCoor(int a, int b, int c, float& x, float& y, float& z) const;
    // Fills `list` with the positions in `pdb`, ascending, of the atoms within
    // the radius of (x, y, z) and returns the position of the nearest (0 when
    // `list` is empty). Builds a cell grid for this one query; the passes
    // build one per pass.
    int getAtomsInLS(float x, float y, float z, std::vector<int>& list) const;

private:
    void setUp(std::vector<ATOMStruct> atoms, float r, int nx, int ny, int nz, float dx, float dy,
               float dz, float cx, float cy, float cz, SurfVec* surfs, SeedVec* seeds);
    void mapNearestAtomProperty(int slot, float ATOMStruct::*value, int threads);
};

}  // namespace seedtools
