#include "pocket_surf.h"

#include "atom_line_fields.h"
#include "fatal_error.h"
#include "grid_box.h"
#include "grid_steps.h"
#include "large_block.h"
#include "parallel_loop.h"
#include "per_worker.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <iostream>
#include <limits>
#include <unordered_set>
#include <utility>

namespace seedtools {

namespace {

// Each component of a unit direction, in [-1, 1], is rounded to the nearest
// of 61 steps of 1/30, half-way cases away from zero, so a table holds
// 61 x 61 x 61 direction cells. The cells lie alike on both sides of each
// axis plane through the view point: a quarter turn or a mirror of the
// molecule maps cells onto cells, and a direction in such a plane (a
// component 0 up to its rounding) lies in the middle of its cell instead of
// on a cell border that its rounding error would decide.
constexpr int kCellsPerAxis = 61;
constexpr long long kCells = static_cast<long long>(kCellsPerAxis) * kCellsPerAxis * kCellsPerAxis;

constexpr int kEmpty = -1;
constexpr int kSolvent = -3;

// What one view point sees in one direction: nothing (kEmpty), the nearest
// solvent voxel (kSolvent) or a surface point (its index in the surface list),
// at `dist` Angstrom. Distances are float values, so a float holds them exactly.
struct DirectionCell {
    int tag = kEmpty;
    float dist = -1.0f;
};

// Whole direction tables are 1.8 MB each.
using DirectionTable = std::vector<DirectionCell, LargeBlockAllocator<DirectionCell>>;

GridTriple shifted(const GridTriple& t, int da, int db, int dc) { return {t[0] + da, t[1] + db, t[2] + dc}; }

float distanceTo(const WorldPoint& p, const WorldPoint& q, float diff[3]) {
    for (int axis = 0; axis < 3; ++axis) diff[axis] = p[axis] - q[axis];
    return std::sqrt(diff[0] * diff[0] + diff[1] * diff[1] + diff[2] * diff[2]);
}

// Cell of the direction diff/d, or -1 when it has none: a point on its view
// point (d = 0) gives no direction.
long long directionKey(const float diff[3], float d) {
    if (!(d > 0.0f)) return -1;
    long long slice[3];
    for (int axis = 0; axis < 3; ++axis) {
        // Float difference over the float distance, divided in double.
        const double u = static_cast<double>(diff[axis]) / static_cast<double>(d);
        if (!std::isfinite(u)) return -1;
        slice[axis] = roundHalfAway(u * 30.0) + 30;
    }
    const long long key = (slice[0] * kCellsPerAxis + slice[1]) * kCellsPerAxis + slice[2];
    return key >= 0 && key < kCells ? key : -1;
}

// A grid position that may lie far off the grid, rounded outward: down for
// the lower end of a box (direction -1), up for the upper end (+1).
int outwardSteps(float v, int direction) {
    constexpr float kBound = 1 << 29;
    if (!(v > -kBound)) return -(1 << 29);
    if (v > kBound) return 1 << 29;
    return static_cast<int>(direction < 0 ? std::floor(v) : std::ceil(v));
}

std::string countsText(const int gs[3]) {
    return std::to_string(gs[0]) + " x " + std::to_string(gs[1]) + " x " + std::to_string(gs[2]);
}

ProcessPDB readLigand(const std::string& ligandFile) {
    ProcessPDB ligand;
    ligand.ReadPDB(ligandFile);
    if (ligand.size() == 0) throw FatalError("no atom or hetatm found in " + ligandFile + "\n", -1);
    return ligand;
}

// Steps of the extraction that see the surface: candidates (surface points in
// reach of a view point and of the centre, once per such view point), the
// visible list (one entry per direction cell a surface point holds, tables in
// view-point order, cells in key order) and the nearest visible points.
struct PocketView {
    std::vector<int> candidates;
    std::vector<int> visible;
    std::vector<int> starts;
};

// What one view point sees: the direction cells a surface point holds, in
// key order. `table` comes and is left all empty; `touched` is scratch.
// Within the view the points come in the order of a pass over all views at
// once, so the cells end the same whichever views share a table.
std::vector<DirectionCell> lookFromView(const WorldPoint& view, const LargeVector<WorldPoint>& solventNear,
                                        const std::vector<int>& surfaceNear, const SurfVec& surfaces,
                                        float cutoffA, DirectionTable& table, std::vector<int>& touched) {
    const double cutoff = cutoffA;
    const double xSpacing = surfaces.geometry.spacing[0];
    const SurfList& surfs = surfaces.getSurfs();
    float diff[3];
    touched.clear();
    for (const WorldPoint& p : solventNear) {
        const float d = distanceTo(p, view, diff);
        if (!(d <= cutoff)) continue;
        const long long key = directionKey(diff, d);
        if (key < 0) continue;
        DirectionCell& cell = table[static_cast<std::size_t>(key)];
        if (cell.tag == kEmpty) touched.push_back(static_cast<int>(key));
        if (cell.tag == kEmpty || cell.dist > d) cell = {kSolvent, d};
    }
    // A surface point takes only cells where solvent was seen, when it
    // lies less than one x spacing behind that solvent.
    for (int n : surfaceNear) {
        const Surf& s = surfs[static_cast<std::size_t>(n)];
        const float d = distanceTo({s.x, s.y, s.z}, view, diff);
        if (!(d <= cutoff)) continue;
        const long long key = directionKey(diff, d);
        if (key < 0) continue;
        DirectionCell& cell = table[static_cast<std::size_t>(key)];
        const bool nearerSurface = cell.tag >= 0 && cell.dist > d;
        const bool atSolvent = cell.tag == kSolvent && d < static_cast<double>(cell.dist) + xSpacing;
        if (nearerSurface || atSolvent) cell = {n, d};
    }
    // Every cell a surface point holds was filled by the solvent first:
    // the filled keys in key order are the table's cells in key order,
    // less the empty ones.
    std::sort(touched.begin(), touched.end());
    std::vector<DirectionCell> held;
    for (int key : touched) {
        DirectionCell& cell = table[static_cast<std::size_t>(key)];
        if (cell.tag >= 0) held.push_back(cell);
        cell = DirectionCell();
    }
    return held;
}

PocketView lookFromViewPoints(const SurfVec& surfaces, const std::vector<WorldPoint>& views,
                              const WorldPoint& centre, const VolumeDX& filled, float cutoffA, int threads) {
    const double cutoff = cutoffA;
    float diff[3];

    // Solvent points, over the grid box around the centre. The box only saves
    // work: it holds every grid point within reach of the centre, at both ends
    // of each axis alike, and the distance tests alone decide. (A box that left
    // out its upper ends dropped solvent on one side only, so the pocket's rim
    // turned with the grid's axes, not with the molecule.)
    float g[3];
    surfaces.geometry.gridPosition(centre[0], centre[1], centre[2], g[0], g[1], g[2]);
    int lo[3], hi[3];
    for (int axis = 0; axis < 3; ++axis) {
        const float reach = cutoffA / surfaces.geometry.spacing[axis];
        lo[axis] = std::max(0, outwardSteps(g[axis] - reach, -1));
        hi[axis] = std::min(surfaces.geometry.counts[axis], outwardSteps(g[axis] + reach, +1) + 1);
    }
    const double* solvent = filled.getGrid();
    const long long ny = surfaces.geometry.counts[1], nz = surfaces.geometry.counts[2];
    // A grid point's coordinate along an axis depends on its index there alone.
    std::array<std::vector<float>, 3> position;
    for (int axis = 0; axis < 3; ++axis) {
        for (int i = lo[axis]; i < hi[axis]; ++i) {
            position[axis].push_back(gridAxisPosition(i, surfaces.geometry.counts[axis], surfaces.geometry.spacing[axis], surfaces.geometry.centre[axis]));
        }
    }
    // Reserved for the whole box at once: growing it copies it into fresh
    // pages at every step, and only the pages written are ever faulted in.
    LargeVector<WorldPoint> solventNear;
    solventNear.reserve(static_cast<std::size_t>(std::max(hi[0] - lo[0], 0)) * static_cast<std::size_t>(std::max(hi[1] - lo[1], 0)) *
                        static_cast<std::size_t>(std::max(hi[2] - lo[2], 0)));
    for (int a = lo[0]; a < hi[0]; ++a) {
        for (int b = lo[1]; b < hi[1]; ++b) {
            for (int c = lo[2]; c < hi[2]; ++c) {
                if (solvent[(a * ny + b) * nz + c] == 0.0) continue;
                const WorldPoint p = {position[0][static_cast<std::size_t>(a - lo[0])],
                                      position[1][static_cast<std::size_t>(b - lo[1])],
                                      position[2][static_cast<std::size_t>(c - lo[2])]};
                if (distanceTo(p, centre, diff) <= cutoff) solventNear.push_back(p);
            }
        }
    }
    const SurfList& surfs = surfaces.getSurfs();
    std::vector<int> surfaceNear;
    for (int n = 0; n < static_cast<int>(surfs.size()); ++n) {
        const Surf& s = surfs[static_cast<std::size_t>(n)];
        if (distanceTo({s.x, s.y, s.z}, centre, diff) <= cutoff) surfaceNear.push_back(n);
    }

    std::vector<int> viewsInReach(surfs.size(), 0);
    for (int n : surfaceNear) {
        const Surf& s = surfs[static_cast<std::size_t>(n)];
        for (const WorldPoint& view : views) {
            if (distanceTo({s.x, s.y, s.z}, view, diff) <= cutoff) ++viewsInReach[static_cast<std::size_t>(n)];
        }
    }

    // The views are independent: each worker fills its own table, cleared
    // between views, and each view's cells are its own list.
    const int workers = loopWorkers(static_cast<int>(views.size()), threads);
    PerWorker<DirectionTable> tables(workers);
    PerWorker<std::vector<int>> touched(workers);
    std::vector<std::vector<DirectionCell>> held(views.size());
    runParallelLoop(static_cast<int>(views.size()), threads, [&](int v, int worker) {
        DirectionTable& table = tables[worker];
        if (table.empty()) table.resize(static_cast<std::size_t>(kCells));
        held[static_cast<std::size_t>(v)] = lookFromView(views[static_cast<std::size_t>(v)], solventNear, surfaceNear,
                                                         surfaces, cutoffA, table, touched[worker]);
    });

    // Candidates: each surface point once per view point in reach, in point order.
    PocketView out;
    for (int n : surfaceNear) out.candidates.insert(out.candidates.end(), viewsInReach[static_cast<std::size_t>(n)], n);
    // Every point at the smallest distance starts the pocket: the first of
    // them in key order would be chosen by the grid's axes.
    float nearest = std::numeric_limits<float>::infinity();
    for (const std::vector<DirectionCell>& cells : held) {
        for (const DirectionCell& cell : cells) {
            out.visible.push_back(cell.tag);
            nearest = std::min(nearest, cell.dist);
        }
    }
    for (const std::vector<DirectionCell>& cells : held) {
        for (const DirectionCell& cell : cells) {
            if (cell.dist == nearest && std::find(out.starts.begin(), out.starts.end(), cell.tag) == out.starts.end()) {
                out.starts.push_back(cell.tag);
            }
        }
    }
    return out;
}

// Appends each candidate that is a face or edge neighbour (grid distance
// below 1.5) of one of the pocket entries so far. A candidate touching several
// entries, or listed for several view points, would only add copies that the
// new surface list drops.
void widenPocket(const SurfList& surfs, const std::vector<int>& candidates, std::vector<int>& pocket) {
    const GridBox box = GridBox::around(surfs, pocket);
    std::vector<char> grown(box.size(), 0);
    for (int i : pocket) grown[static_cast<std::size_t>(box.cell(tripleOf(surfs[static_cast<std::size_t>(i)])))] = 1;
    // A candidate met again adds nothing the pocket list keeps: it touches
    // the same grown points as the first time.
    std::vector<bool> met(surfs.size(), false);
    for (int candidate : candidates) {
        if (met[static_cast<std::size_t>(candidate)]) continue;
        met[static_cast<std::size_t>(candidate)] = true;
        const GridTriple t = tripleOf(surfs[static_cast<std::size_t>(candidate)]);
        bool touches = false;
        for (int da = -1; da <= 1 && !touches; ++da) {
            for (int db = -1; db <= 1 && !touches; ++db) {
                for (int dc = -1; dc <= 1 && !touches; ++dc) {
                    const int squared = da * da + db * db + dc * dc;
                    if (squared == 0 || squared == 3) continue;
                    const long long cell = box.cell(shifted(t, da, db, dc));
                    touches = cell >= 0 && grown[static_cast<std::size_t>(cell)] != 0;
                }
            }
        }
        if (touches) pocket.push_back(candidate);
    }
}

std::vector<int> findPocketPoints(const SurfVec& surfaces, const std::vector<WorldPoint>& views,
                                  const WorldPoint& centre, const VolumeDX& filled, float cutoffA,
                                  const std::string& ligandFile, int threads) {
    // The mask is indexed with the surface's counts; other counts would read
    // outside it.
    if (!std::equal(filled.geometry.counts, filled.geometry.counts + 3, surfaces.geometry.counts) || !filled.getGrid()) {
        throw FatalError("solvent grid of " + countsText(filled.geometry.counts) + " points does not match the surface grid of " +
                             countsText(surfaces.geometry.counts) + " points\n",
                         -1);
    }
    const PocketView seen = lookFromViewPoints(surfaces, views, centre, filled, cutoffA, threads);
    if (seen.visible.empty()) throw FatalError("no pocket surface faces the ligand in " + ligandFile + "\n", -1);

    const SurfList& surfs = surfaces.getSurfs();
    std::vector<int> pocket = growPocket(surfs, seen.visible, seen.starts);
    widenPocket(surfs, seen.candidates, pocket);

    std::unordered_set<long long> kept;
    std::vector<int> points;
    for (int i : pocket) {
        const Surf& s = surfs[static_cast<std::size_t>(i)];
        if (kept.insert(surfaces.geometry.key(s.a, s.b, s.c)).second) points.push_back(i);
    }
    return points;
}

}  // namespace

std::vector<WorldPoint> pocketViewPoints(const ProcessPDB& ligand, std::ostream& log) {
    std::vector<WorldPoint> views;
    if (ligand.ATOMsize() > 8 || ligand.HETATMsize() > 8) {
        std::vector<float> vx, vy, vz;
        const int n = ligand.getMinCenMax(vx, vy, vz, log);
        for (int i = 0; i < n; ++i) {
            const std::size_t k = static_cast<std::size_t>(i);
            views.push_back({vx[k], vy[k], vz[k]});
        }
        return views;
    }
    WorldPoint cog;
    ligand.getCOG(cog[0], cog[1], cog[2]);
    views.push_back(cog);
    return views;
}

std::vector<int> growPocket(const SurfList& surfs, const std::vector<int>& visible,
                            const std::vector<int>& starts) {
    // Visible-list positions by the grid point of their surface point, in
    // list order for each grid point.
    const GridBox box = GridBox::around(surfs, visible);
    std::vector<std::size_t> cellOf(visible.size());
    LargeVector<int> first(box.size() + 1, 0);
    for (std::size_t j = 0; j < visible.size(); ++j) {
        cellOf[j] = static_cast<std::size_t>(box.cell(tripleOf(surfs.at(static_cast<std::size_t>(visible[j])))));
        ++first[cellOf[j] + 1];
    }
    for (std::size_t cell = 1; cell < first.size(); ++cell) first[cell] += first[cell - 1];
    std::vector<int> positions(visible.size());
    {
        LargeVector<int> fill(first.begin(), first.end() - 1);
        for (std::size_t j = 0; j < visible.size(); ++j) positions[static_cast<std::size_t>(fill[cellOf[j]]++)] = static_cast<int>(j);
    }
    // A pocket entry's block is counted whole, moved entries included: were
    // only the entries still unmoved counted, whether a block grows would
    // depend on which neighbour reached it first, that is on the order of the
    // visible list, which follows the grid's axes. A block that grows moves
    // all its entries still in place, so a grid point's entries have all
    // moved or none has: a flag per cell says which.
    std::vector<bool> drained(box.size(), false);
    // A point met again has the same block, whose entries have all moved
    // already or stay where they are again.
    std::vector<bool> grown(surfs.size(), false);
    std::vector<int> pocket = starts;
    std::vector<int> moving;
    for (std::size_t k = 0; k < pocket.size(); ++k) {
        if (grown.at(static_cast<std::size_t>(pocket[k]))) continue;
        grown[static_cast<std::size_t>(pocket[k])] = true;
        const GridTriple t = tripleOf(surfs[static_cast<std::size_t>(pocket[k])]);
        std::array<std::size_t, 27> cells{};
        std::size_t blockCells = 0;
        int inBlock = 0;
        for (int da = -1; da <= 1; ++da) {
            for (int db = -1; db <= 1; ++db) {
                for (int dc = -1; dc <= 1; ++dc) {
                    const long long cell = box.cell(shifted(t, da, db, dc));
                    if (cell < 0) continue;
                    cells[blockCells++] = static_cast<std::size_t>(cell);
                    inBlock += first[static_cast<std::size_t>(cell) + 1] - first[static_cast<std::size_t>(cell)];
                }
            }
        }
        if (inBlock <= 2) continue;
        moving.clear();
        for (std::size_t i = 0; i < blockCells; ++i) {
            const std::size_t cell = cells[i];
            if (drained[cell]) continue;
            drained[cell] = true;
            for (int at = first[cell]; at < first[cell + 1]; ++at) moving.push_back(positions[static_cast<std::size_t>(at)]);
        }
        std::sort(moving.begin(), moving.end());
        for (int j : moving) pocket.push_back(visible[static_cast<std::size_t>(j)]);
    }
    return pocket;
}

std::vector<int> findPocket(const SurfVec& surfaces, const std::string& ligandFile, const VolumeDX& filled,
                            float cutoffA, std::ostream& log, int threads) {
    const ProcessPDB ligand = readLigand(ligandFile);
    const std::vector<WorldPoint> views = pocketViewPoints(ligand, log);
    WorldPoint centre;
    ligand.getCOG(centre[0], centre[1], centre[2]);
    return findPocketPoints(surfaces, views, centre, filled, cutoffA, ligandFile, threads);
}

std::vector<int> findPocket_lsc(const SurfVec& surfaces, const std::string& ligandFile, const VolumeDX& filled,
                                float cutoffA) {
    const ProcessPDB ligand = readLigand(ligandFile);
    float cog[3];
    ligand.getCOG(cog[0], cog[1], cog[2]);
    // The centre is used as a one-atom ligand would carry it: printed into the
    // coordinate columns of a PDB ATOM line and read back by the PDB reader's
    // own column parsing, so it is rounded to three decimals exactly as such a
    // file rounds it, without a file that a second run in the same folder
    // could overwrite. The reader's centre of that one atom is 0 + x over 1,
    // which only turns -0 into +0; adding 0.0f does the same.
    const char* format = "ATOM      1  X   XXX -   1    %8.3f%8.3f%8.3f  1.00 00.00           X  ";
    const int length = std::snprintf(nullptr, 0, format, cog[0], cog[1], cog[2]);
    std::string line(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(&line[0], line.size(), format, cog[0], cog[1], cog[2]);
    line.resize(static_cast<std::size_t>(length));
    WorldPoint centre;
    for (int axis = 0; axis < 3; ++axis) {
        const int first = 31 + 8 * axis;
        centre[static_cast<std::size_t>(axis)] = 0.0f + static_cast<float>(columnReal(line, first, first + 7));
    }
    return findPocketPoints(surfaces, {centre}, centre, filled, cutoffA, ligandFile, 1);
}

void keepPocket(SurfVec& surfaces, const std::vector<int>& pocket) { surfaces.setSurfs(pocketPoints(surfaces, pocket)); }

SurfList pocketPoints(const SurfVec& surfaces, const std::vector<int>& pocket) {
    const SurfList& surfs = surfaces.getSurfs();
    SurfList points;
    points.reserve(pocket.size());
    for (int i : pocket) points.push_back(surfs.at(static_cast<std::size_t>(i)));
    return points;
}

void PocketSurf(SurfVec& surfaces, const std::string& ligandFile, VolumeDX filled, float cutoffA) {
    keepPocket(surfaces, findPocket(surfaces, ligandFile, filled, cutoffA, std::cout, 1));
}

void PocketSurf_lsc(SurfVec& surfaces, const std::string& ligandFile, VolumeDX filled, float cutoffA) {
    keepPocket(surfaces, findPocket_lsc(surfaces, ligandFile, filled, cutoffA));
}

}  // namespace seedtools
