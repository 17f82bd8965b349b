#include "map_pdb2surf.h"

#include "atom_cell_grid.h"
#include "parallel_loop.h"
#include "per_worker.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace seedtools {

namespace {

// Position in `atoms` of the nearest atom of `list` (0 when it is empty),
// the first in list order on a tie; `list` is filled by the cell grid.
int nearestInRange(const AtomCellGrid& cells, const std::vector<ATOMStruct>& atoms, float x, float y,
                   float z, std::vector<int>& list) {
    cells.atomsWithin(x, y, z, list);
    float best = 999999.0f;
    int nearest = 0;
    for (int i : list) {
        const ATOMStruct& atom = atoms[static_cast<std::size_t>(i)];
        const float d = floatDistance(x, y, z, atom.x, atom.y, atom.z);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    return nearest;
}

// Stores the world position of point i on the mapper's geometry and returns
// the point.
Surf& placePoint(const MapPdb2Surf& mapper, SurfVec& surfaces, int i, float& x, float& y, float& z) {
    Surf& point = *surfaces.getSurf(i);
    int a, b, c;
    point.getABC(a, b, c);
    mapper.geometry().worldPosition(a, b, c, x, y, z);
    point.setXYZ(x, y, z);
    return point;
}

// The read-only inputs of one nearest-atom pass.
struct NearestAtomPass {
    const MapPdb2Surf& mapper;
    SurfVec& surfaces;
    bool listsWanted;
    const AtomCellGrid& cells;
    int slot;
    float ATOMStruct::*value;
};

// What a nearest-atom pass gives the seed on one surface point: the serial
// numbers of the atoms in range and their residues, each residue once in
// first-seen order. Empty when the point has no seed or no atom in range.
struct SeedLists {
    std::vector<int> atoms, residues;
};

// The work of one surface point in a nearest-atom pass. It writes only point
// i (position and slot) and its own `lists`, so the points can be handled in
// any order, or side by side.
void mapNearestAtomAt(const NearestAtomPass& pass, int i, std::vector<int>& found, SeedLists& lists) {
    const std::vector<ATOMStruct>& atoms = pass.mapper.atoms();
    float x, y, z;
    Surf& point = placePoint(pass.mapper, pass.surfaces, i, x, y, z);
    const int nearest = nearestInRange(pass.cells, atoms, x, y, z, found);
    if (found.empty()) return;
    point.setPro(atoms[nearest].*pass.value, pass.slot);

    if (point.getSeedIndex() == -1 || !pass.listsWanted) return;
    lists.atoms.reserve(found.size());
    for (int k : found) {
        const ATOMStruct& atom = atoms[k];
        lists.atoms.push_back(atom.serial);
        bool seen = false;
        for (int r : lists.residues) seen = seen || r == atom.resSeq;
        if (!seen) lists.residues.push_back(atom.resSeq);
    }
}

// An atom that adds to the hydrophobic sum, in the compact form the inner
// loop reads.
struct HydrophobicAtom {
    float x, y, z, xlogp;
};

// The work of one surface point in the hydrophobicity pass; writes only
// point i. Every contributing atom takes part in list order: the weight never
// reaches 0, and float sums depend on their order.
void mapHydrophobicityAt(const MapPdb2Surf& mapper, SurfVec& surfaces, const std::vector<HydrophobicAtom>& contributors,
                         int i) {
    float x, y, z;
    Surf& point = placePoint(mapper, surfaces, i, x, y, z);
    float sum = 0.0f;
    for (const HydrophobicAtom& atom : contributors) {
        const float d = floatDistance(x, y, z, atom.x, atom.y, atom.z);
        // e^(d - 4) in float; 1 + e and the quotient in double; the weight,
        // the product and the sum in float.
        const float e = std::exp(d - 4.0f);
        const float w = static_cast<float>(1.0 / (1.0 + static_cast<double>(e)));
        sum += atom.xlogp * w;
    }
    point.setPro(sum > 0.0f ? 1.0 : (sum < 0.0f ? -1.0 : 0.0), 6);
}

}  // namespace

MapPdb2Surf::MapPdb2Surf(std::vector<ATOMStruct> atoms, const GridGeometry& geometry)
    : atoms_(std::move(atoms)), geometry_(geometry) {}

void MapPdb2Surf::mapNearestAtomProperty(SurfVec& surfaces, SeedVec* seeds, float radiusA, int slot,
                                         float ATOMStruct::*value, int threads) const {
    const AtomCellGrid cells(atoms_, radiusA);
    const NearestAtomPass pass{*this, surfaces, seeds != nullptr, cells, slot, value};
    const int n = surfaces.size();
    PerWorker<std::vector<int>> found(loopWorkers(n, threads));
    std::vector<SeedLists> lists(static_cast<std::size_t>(n));
    runParallelLoop(n, threads, [&](int i, int worker) {
        mapNearestAtomAt(pass, i, found[worker], lists[static_cast<std::size_t>(i)]);
    });

    // The seeds get their lists, and a missing seed its message, in point
    // order, as from one point after the other: of two points naming the
    // same seed, the later one's lists stay.
    for (int i = 0; i < n; ++i) {
        const SeedLists& l = lists[static_cast<std::size_t>(i)];
        if (l.atoms.empty()) continue;
        // An index the collection does not hold is reported by getSeed; there
        // is then no seed to give the lists to.
        Seed* seed = seeds->getSeed(surfaces.getSurf(i)->getSeedIndex());
        if (seed) seed->setcAcR(l.atoms, l.residues);
    }
}

void MapPdb2Surf::mapHydrogenBonds(SurfVec& surfaces, SeedVec* seeds, float radiusA, int threads) const {
    mapNearestAtomProperty(surfaces, seeds, radiusA, 5, &ATOMStruct::hbType, threads);
}

void MapPdb2Surf::mapAromaticity(SurfVec& surfaces, SeedVec* seeds, float radiusA, int threads) const {
    mapNearestAtomProperty(surfaces, seeds, radiusA, 7, &ATOMStruct::arom, threads);
}

void MapPdb2Surf::mapHydrophobicity(SurfVec& surfaces, int threads) const {
    std::vector<HydrophobicAtom> contributors;
    for (const ATOMStruct& atom : atoms_)
        if (atom.xlogp != 0.0f) contributors.push_back({atom.x, atom.y, atom.z, atom.xlogp});
    runParallelLoop(surfaces.size(), threads,
                    [&](int i, int) { mapHydrophobicityAt(*this, surfaces, contributors, i); });
}

int MapPdb2Surf::nearestAtom(float x, float y, float z, float radiusA, std::vector<int>& list) const {
    return nearestInRange(AtomCellGrid(atoms_, radiusA), atoms_, x, y, z, list);
}

}  // namespace seedtools
