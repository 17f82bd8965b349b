/*
 * Turns an accessibility and a potential map into surface points and seeds. The Lig readers reduce
 * the raw maps to a 0/1 mask and a -1/0/1 sign map; calSurf compares mask points with their six
 * face neighbours and fills the two collections and two marker maps. calSurfPot and calSurfFilled
 * both build on calSurf's result, so they come after it, in either order.
 */
#include "apbs2dx.h"

#include "fatal_error.h"

#include <string>
#include <vector>

namespace {

// The same counts, spacing and origin as `frame`, with new values.
VolumeDX gridLike(const VolumeDX& frame, std::shared_ptr<double[]> values) {
    VolumeDX grid = frame;
    grid.setGrid(std::move(values));
    return grid;
}

std::string countsText(const VolumeDX& grid) {
    return std::to_string(grid.gs[0]) + " " + std::to_string(grid.gs[1]) + " " + std::to_string(grid.gs[2]);
}

// Values of a map that the caller is about to index by its counts.
const double* requireValues(const VolumeDX& grid, const std::string& what) {
    // An empty grid passes, since it has no point to index; counts without values are refused
    // before the first read.
    if (grid.size() > 0 && !grid.getGrid()) throw FatalError(what + " holds no values\n", -1);
    return grid.getGrid();
}

// rule(value) at every point of `source`, as a new array.
template <class Rule>
std::shared_ptr<double[]> maskOf(const VolumeDX& source, const std::string& what, Rule rule) {
    const int n = source.size();
    const double* values = requireValues(source, what);
    auto mask = makeGridValues(n);
    for (int p = 0; p < n; ++p) mask[p] = rule(values[p]);
    return mask;
}

}  // namespace

void Apbs2DX::readacc(const std::string& path) {
    accDX.readDX(path);
    accPath_ = path;
}

// Only an exact 1.0 becomes 0, every other value 1, so calSurf then finds its seeds where the map
// read 1.0.
void Apbs2DX::readaccLig(const std::string& path) {
    readacc(path);
    accDX.setGrid(maskOf(accDX, "accessibility map " + path, [](double v) { return v == 1.0 ? 0.0 : 1.0; }));
}

void Apbs2DX::readpot(const std::string& path) {
    potDX.readDX(path);
    potPath_ = path;
}

// The sign is reversed: a potential of 0.5 gives -1, -0.5 gives 1, and 0.00005 stays within the
// threshold and gives 0.
void Apbs2DX::readpotLig(const std::string& path) {
    readpot(path);
    potDX.setGrid(maskOf(potDX, "potential map " + path, [](double v) {
        // Negated and rounded to float first: -0.0001 thus lands just below
        // the threshold and gives 0.
        const double s = static_cast<float>(-v);
        return s > 0.0001 ? 1.0 : (s < -0.0001 ? -1.0 : 0.0);
    }));
}

// The first pass marks and counts points in flat arrays, the second creates them in grid order. A
// zero mask point with a nonzero face neighbour becomes both seed and surface point; that
// neighbour becomes a surface point only.
void Apbs2DX::calSurf(int margin) {
    if (!seedVec_ || !surfVec_) throw FatalError("calSurf needs a seed and a surface collection\n", -1);
    // Every face neighbour of an examined point must lie inside the grid.
    if (margin < 1) {
        throw FatalError("calSurf needs a margin of at least 1, not " + std::to_string(margin) + "\n", -1);
    }
    const int nx = accDX.gs[0], ny = accDX.gs[1], nz = accDX.gs[2];
    const int n = accDX.size();
    const double* mask = requireValues(accDX, "accessibility map " + accPath_);
    seedVec_->init();
    surfVec_->init();

    auto surfMarks = makeGridValues(n);
    auto seedMarks = makeGridValues(n);
    int seedCount = 0;  // S
    int markCount = 0;  // M: every marking, so never below the distinct surface points
    // Steps in the flat index (i * ny + j) * nz + k: with counts 4 5 6 they are 1 for k, 6 for j
    // and 30 for i.
    const int neighbour[6] = {1, -1, nz, -nz, ny * nz, -ny * nz};
    for (int i = margin; i < nx - margin; ++i) {
        for (int j = margin; j < ny - margin; ++j) {
            for (int k = margin; k < nz - margin; ++k) {
                const int p = (i * ny + j) * nz + k;
                if (mask[p] != 0.0) continue;
                bool touchesInterior = false;
                for (int step : neighbour) {
                    if (mask[p + step] != 0.0) {
                        surfMarks[p + step] = 1.0;
                        // A neighbour is counted again for each zero point touching it: a lone
                        // nonzero point well inside the margin gives 6 seeds and 12 marks for 7
                        // distinct surface points.
                        ++markCount;
                        touchesInterior = true;
                    }
                }
                if (touchesInterior) {
                    surfMarks[p] = 1.0;
                    seedMarks[p] = 1.0;
                    ++seedCount;
                    ++markCount;
                }
            }
        }
    }
    surfDX = gridLike(accDX, surfMarks);
    seedDX = gridLike(accDX, seedMarks);

    int gx, gy, gz;
    float dx, dy, dz, cx, cy, cz;
    seedDX.getPara(gx, gy, gz, dx, dy, dz, cx, cy, cz);
    surfVec_->reserveSurfs(markCount);
    surfVec_->setPara(gx, gy, gz, dx, dy, dz, cx, cy, cz);
    seedVec_->reserveSeeds(seedCount);
    seedVec_->setPara(gx, gy, gz, dx, dy, dz, cx, cy, cz);

    // Scans the whole grid, because a marked neighbour can lie one step outside the examined
    // range; with margin 1 that is the border layer.
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < ny; ++j) {
            for (int k = 0; k < nz; ++k) {
                const int p = (i * ny + j) * nz + k;
                if (surfMarks[p] == 0.0) continue;
                float x, y, z;
                surfVec_->TRANSFORMTO(i, j, k, x, y, z);
                Surf point;
                point.init(x, y, z, i, j, k, p);
                point.setPro(1.0, 0);
                const int s = surfVec_->pushSurf(point);
                if (seedMarks[p] == 0.0) continue;
                Seed seed;
                seed.init(x, y, z);
                // Seed and surface point are linked both ways by list position, so the point is
                // pushed before the seed is linked, and the seed before its index is stored.
                seed.setSurf(*surfVec_, s);
                const int t = seedVec_->pushSeed(seed);
                surfVec_->getSurf(s)->setSeedIndex(t);
            }
        }
    }
}

void Apbs2DX::calSurfPot() {
    if (!surfVec_) throw FatalError("calSurfPot needs a surface collection\n", -1);
    // Both maps come from one solver run on one grid; a potential map on
    // another grid would be read out of place or past its end. surfDX carries
    // the accessibility map's counts.
    if (potDX.gs[0] != surfDX.gs[0] || potDX.gs[1] != surfDX.gs[1] || potDX.gs[2] != surfDX.gs[2]) {
        throw FatalError("Potential map " + potPath_ + " has grid counts " + countsText(potDX) +
                             " but accessibility map " + accPath_ + " has " + countsText(surfDX) + "\n",
                         1);
    }
    const int nx = surfDX.gs[0], ny = surfDX.gs[1], nz = surfDX.gs[2];
    const double* sign = requireValues(potDX, "potential map " + potPath_);
    for (int i = 0; i < surfVec_->size(); ++i) {
        Surf& s = *surfVec_->getSurf(i);
        // The count check above compares maps only; the points come from the separate collection,
        // so each position is tested before it becomes an offset.
        if (!SeedVec::CHECK_RANGE(s.a, s.b, s.c, nx, ny, nz)) {
            throw FatalError("surface point " + std::to_string(s.a) + " " + std::to_string(s.b) + " " +
                                 std::to_string(s.c) + " lies outside potential map " + potPath_ + "\n",
                             -1);
        }
        s.setPro(sign[(s.a * ny + s.b) * nz + s.c], 3);
    }
}

// Inverts the mask: after readaccLig, a map value of 1.0 became 0 and gives 1 here.
void Apbs2DX::calSurfFilled() {
    if (accDX.size() != seedDX.size()) throw FatalError("calSurfFilled needs the surface of calSurf first\n", -1);
    filledDX = gridLike(seedDX, maskOf(accDX, "accessibility map " + accPath_,
                                       [](double interior) { return interior == 0.0 ? 1.0 : 0.0; }));
}

// Empties the five maps only; the collections and the remembered paths stay.
void Apbs2DX::clear() {
    accDX.clear();
    potDX.clear();
    surfDX.clear();
    filledDX.clear();
    seedDX.clear();
}
