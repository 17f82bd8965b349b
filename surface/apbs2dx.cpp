#include "apbs2dx.h"

#include "fatal_error.h"
#include "large_block.h"

#include <string>

namespace seedtools {

namespace {

std::string countsText(const VolumeDX& grid) {
    return std::to_string(grid.geometry.counts[0]) + " " + std::to_string(grid.geometry.counts[1]) + " " + std::to_string(grid.geometry.counts[2]);
}

// Values of a map that the caller is about to index by its counts.
const double* requireValues(const VolumeDX& grid, const std::string& what) {
    if (grid.size() > 0 && !grid.getGrid()) throw FatalError(what + " holds no values\n", -1);
    return grid.getGrid();
}

// Every value v of `grid` becomes rule(v). The values are rewritten where
// they lie: a fresh array for each mask would cost a whole map of memory to
// clear and fault in, about as much as parsing the map.
template <class Rule>
void turnIntoMask(VolumeDX& grid, const std::string& what, Rule rule) {
    requireValues(grid, what);
    double* values = grid.getGrid();
    const int n = grid.size();
    for (int p = 0; p < n; ++p) values[p] = rule(values[p]);
}

}  // namespace

void Apbs2DX::readacc(const std::string& path) {
    accDX.readDX(path);
    accPath_ = path;
}

void Apbs2DX::readaccLig(const std::string& path) {
    readacc(path);
    turnIntoMask(accDX, "accessibility map " + path, [](double v) { return v == 1.0 ? 0.0 : 1.0; });
}

void Apbs2DX::readpot(const std::string& path) {
    potDX.readDX(path);
    potPath_ = path;
}

void Apbs2DX::readpotLig(const std::string& path) {
    readpot(path);
    turnIntoMask(potDX, "potential map " + path, [](double v) {
        // Negated and rounded to float first: -0.0001 thus lands just below
        // the threshold and gives 0.
        const double s = static_cast<float>(-v);
        return s > 0.0001 ? 1.0 : (s < -0.0001 ? -1.0 : 0.0);
    });
}

void Apbs2DX::calSurf(int margin) {
    if (!seedVec_ || !surfVec_) throw FatalError("calSurf needs a seed and a surface collection\n", -1);
    // Every face neighbour of an examined point must lie inside the grid.
    if (margin < 1) {
        throw FatalError("calSurf needs a margin of at least 1, not " + std::to_string(margin) + "\n", -1);
    }
    const int nx = accDX.geometry.counts[0], ny = accDX.geometry.counts[1], nz = accDX.geometry.counts[2];
    const int n = accDX.size();
    const double* mask = requireValues(accDX, "accessibility map " + accPath_);
    seedVec_->init();
    surfVec_->init();

    // One byte per point: bit 0 marks a surface point, bit 1 a seed.
    constexpr unsigned char kSurface = 1, kSeed = 2;
    LargeVector<unsigned char> marks(static_cast<size_t>(n), 0);
    int seedCount = 0;  // S
    int markCount = 0;  // M: every marking, so never below the distinct surface points
    const int neighbour[6] = {1, -1, nz, -nz, ny * nz, -ny * nz};
    for (int i = margin; i < nx - margin; ++i) {
        for (int j = margin; j < ny - margin; ++j) {
            for (int k = margin; k < nz - margin; ++k) {
                const int p = (i * ny + j) * nz + k;
                if (mask[p] != 0.0) continue;
                bool touchesInterior = false;
                for (int step : neighbour) {
                    if (mask[p + step] != 0.0) {
                        marks[p + step] |= kSurface;
                        ++markCount;
                        touchesInterior = true;
                    }
                }
                if (touchesInterior) {
                    marks[p] |= kSurface | kSeed;
                    ++seedCount;
                    ++markCount;
                }
            }
        }
    }

    surfVec_->reserveSurfs(markCount);
    surfVec_->geometry = accDX.geometryFromOrigin();
    seedVec_->reserveSeeds(seedCount);
    seedVec_->geometry = accDX.geometryFromOrigin();

    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < ny; ++j) {
            for (int k = 0; k < nz; ++k) {
                const int p = (i * ny + j) * nz + k;
                if (marks[p] == 0) continue;
                float x, y, z;
                surfVec_->geometry.worldPosition(i, j, k, x, y, z);
                Surf point;
                point.init(x, y, z, i, j, k, p);
                point.setPro(1.0, 0);
                const int s = surfVec_->pushSurf(point);
                if ((marks[p] & kSeed) == 0) continue;
                Seed seed;
                seed.init(x, y, z);
                seed.setSurf(*surfVec_, s);
                const int t = seedVec_->pushSeed(seed);
                surfVec_->getSurf(s)->setSeedIndex(t);
            }
        }
    }
    surfaceBuilt_ = true;
}

void Apbs2DX::calSurfPot() {
    if (!surfVec_) throw FatalError("calSurfPot needs a surface collection\n", -1);
    // Both maps come from one solver run on one grid; a potential map on
    // another grid would be read out of place or past its end. The surface
    // collection carries the accessibility map's counts.
    const int nx = surfVec_->geometry.counts[0], ny = surfVec_->geometry.counts[1], nz = surfVec_->geometry.counts[2];
    if (potDX.geometry.counts[0] != nx || potDX.geometry.counts[1] != ny || potDX.geometry.counts[2] != nz) {
        throw FatalError("Potential map " + potPath_ + " has grid counts " + countsText(potDX) +
                             " but accessibility map " + accPath_ + " has " + std::to_string(nx) + " " +
                             std::to_string(ny) + " " + std::to_string(nz) + "\n",
                         1);
    }
    const double* sign = requireValues(potDX, "potential map " + potPath_);
    for (int i = 0; i < surfVec_->size(); ++i) {
        Surf& s = *surfVec_->getSurf(i);
        if (!SeedVec::CHECK_RANGE(s.a, s.b, s.c, nx, ny, nz)) {
            throw FatalError("surface point " + std::to_string(s.a) + " " + std::to_string(s.b) + " " +
                                 std::to_string(s.c) + " lies outside potential map " + potPath_ + "\n",
                             -1);
        }
        s.setPro(sign[(s.a * ny + s.b) * nz + s.c], 3);
    }
}

void Apbs2DX::calSurfFilled() {
    if (!surfaceBuilt_ || !accDX.getGrid()) {
        throw FatalError("calSurfFilled needs the surface of calSurf first\n", -1);
    }
    turnIntoMask(accDX, "accessibility map " + accPath_, [](double interior) { return interior == 0.0 ? 1.0 : 0.0; });
    filledDX = accDX;
    accDX.clear();
}

void Apbs2DX::clear() {
    accDX.clear();
    potDX.clear();
    filledDX.clear();
}

}  // namespace seedtools
