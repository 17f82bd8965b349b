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

// Stores the world position of point i as the mapper computes it and
// returns the point.
Surf& placePoint(const MapPdb2Surf& mapper, int i, float& x, float& y, float& z) {
    Surf& point = *mapper.surfVec->getSurf(i);
    int a, b, c;
    point.getABC(a, b, c);
    mapper.trans2OrgCoor(a, b, c, x, y, z);
    point.setXYZ(x, y, z);
    return point;
}

// The read-only inputs of one nearest-atom pass.
struct NearestAtomPass {
    const MapPdb2Surf& mapper;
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
    const MapPdb2Surf& m = pass.mapper;
    float x, y, z;
    Surf& point = placePoint(m, i, x, y, z);
    const int nearest = nearestInRange(pass.cells, m.pdb, x, y, z, found);
    if (found.empty()) return;
    point.setPro(m.pdb[static_cast<std::size_t>(nearest)].*pass.value, pass.slot);

    if (point.getSeedIndex() == -1 || !m.seedVec) return;
    lists.atoms.reserve(found.size());
    for (int k : found) {
        const ATOMStruct& atom = m.pdb[static_cast<std::size_t>(k)];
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
void mapHydrophobicityAt(const MapPdb2Surf& mapper, const std::vector<HydrophobicAtom>& contributors, int i) {
    float x, y, z;
    Surf& point = placePoint(mapper, i, x, y, z);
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

void MapPdb2Surf::init() {
    pdb.clear();
    radius = 0;
    resetFrame();
}

void MapPdb2Surf::setUp(std::vector<ATOMStruct> atoms, float r, int nx, int ny, int nz, float dx,
                        float dy, float dz, float cx, float cy, float cz, SurfVec* surfs,
                        SeedVec* seeds) {
    setPdb(std::move(atoms));
    setRadius(r);
    setPara(nx, ny, nz, dx, dy, dz, cx, cy, cz);
    setSeedVec(seeds);
    setSurfVec(surfs);
}

void MapPdb2Surf::mapHB(std::vector<ATOMStruct> atoms, float r, int nx, int ny, int nz, float dx,
                        float dy, float dz, float cx, float cy, float cz, SurfVec* surfs,
                        SeedVec* seeds, int threads) {
    setUp(std::move(atoms), r, nx, ny, nz, dx, dy, dz, cx, cy, cz, surfs, seeds);
    mapHBondVec(threads);
}

void MapPdb2Surf::map_XlogP(std::vector<ATOMStruct> atoms, float r, int nx, int ny, int nz, float dx,
                            float dy, float dz, float cx, float cy, float cz, SurfVec* surfs,
                            SeedVec* seeds, int threads) {
    setUp(std::move(atoms), r, nx, ny, nz, dx, dy, dz, cx, cy, cz, surfs, seeds);
    map_XlogP_MHP(threads);
}

void MapPdb2Surf::map_aromaticity(std::vector<ATOMStruct> atoms, float r, int nx, int ny, int nz,
                                  float dx, float dy, float dz, float cx, float cy, float cz,
                                  SurfVec* surfs, SeedVec* seeds, int threads) {
    setUp(std::move(atoms), r, nx, ny, nz, dx, dy, dz, cx, cy, cz, surfs, seeds);
    map_arom_to_grid(threads);
}

void MapPdb2Surf::mapNearestAtomProperty(int slot, float ATOMStruct::*value, int threads) {
    if (!surfVec) return;
    const AtomCellGrid cells(pdb, radius);
    const NearestAtomPass pass{*this, cells, slot, value};
    const int n = surfVec->size();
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
        Seed* seed = seedVec->getSeed(surfVec->getSurf(i)->getSeedIndex());
        if (seed) seed->setcAcR(l.atoms, l.residues);
    }
}

void MapPdb2Surf::mapHBondVec(int threads) { mapNearestAtomProperty(5, &ATOMStruct::hbType, threads); }

void MapPdb2Surf::map_arom_to_grid(int threads) { mapNearestAtomProperty(7, &ATOMStruct::arom, threads); }

void MapPdb2Surf::map_XlogP_MHP(int threads) {
    if (!surfVec) return;
    std::vector<HydrophobicAtom> contributors;
    for (const ATOMStruct& atom : pdb)
        if (atom.xlogp != 0.0f) contributors.push_back({atom.x, atom.y, atom.z, atom.xlogp});
    runParallelLoop(surfVec->size(), threads, [&](int i, int) { mapHydrophobicityAt(*this, contributors, i); });
}

void MapPdb2Surf::trans2OrgCoor(int a, int b, int c, float& x, float& y, float& z) const {
    worldPosition(a, b, c, x, y, z);
}

int MapPdb2Surf::getAtomsInLS(float x, float y, float z, std::vector<int>& list) const {
    return nearestInRange(AtomCellGrid(pdb, radius), pdb, x, y, z, list);
}

}  // namespace seedtools
