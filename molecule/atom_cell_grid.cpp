#include "atom_cell_grid.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace seedtools {

namespace {

bool finitePoint(float x, float y, float z) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

// Cells smaller than this bring no gain for atoms about 1 A apart.
constexpr double kSmallestCellA = 0.5;

}  // namespace

AtomCellGrid::AtomCellGrid(const std::vector<ATOMStruct>& atoms, float radiusA) : radius_(radiusA) {
    positions_.reserve(atoms.size());
    double low[3], high[3];
    std::fill(low, low + 3, std::numeric_limits<double>::infinity());
    std::fill(high, high + 3, -std::numeric_limits<double>::infinity());
    bool anyFinite = false;
    for (const ATOMStruct& atom : atoms) {
        positions_.push_back({atom.x, atom.y, atom.z});
        if (!finitePoint(atom.x, atom.y, atom.z)) continue;
        anyFinite = true;
        const double p[3] = {atom.x, atom.y, atom.z};
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], p[axis]);
            high[axis] = std::max(high[axis], p[axis]);
        }
    }
    // Without a finite atom, or with a radius that the cells cannot bound,
    // atomsWithin needs no cells.
    if (!anyFinite || !std::isfinite(radius_) || radius_ < 0.0f) return;

    std::copy(low, low + 3, origin_);
    cellSize_ = std::max(static_cast<double>(radius_), kSmallestCellA);
    // Widely scattered atoms would ask for more cells than atoms; larger
    // cells cost more distance tests per query but never change the result.
    const double cellLimit = std::max(4096.0, 2.0 * static_cast<double>(atoms.size()));
    double counts[3];
    for (;;) {
        for (int axis = 0; axis < 3; ++axis) counts[axis] = std::floor((high[axis] - low[axis]) / cellSize_) + 1.0;
        if (counts[0] * counts[1] * counts[2] <= cellLimit) break;
        cellSize_ *= 2.0;
    }
    for (int axis = 0; axis < 3; ++axis) cells_[axis] = static_cast<int>(counts[axis]);

    // Counting sort by cell; atoms enter in list order, so every cell lists
    // its atoms ascending.
    const std::size_t cellCount = static_cast<std::size_t>(cells_[0]) * cells_[1] * cells_[2];
    std::vector<int> cellOf(positions_.size(), -1);
    cellStart_.assign(cellCount + 1, 0);
    for (std::size_t i = 0; i < positions_.size(); ++i) {
        const Position& p = positions_[i];
        if (!finitePoint(p.x, p.y, p.z)) continue;
        cellOf[i] = (cellAlong(0, p.x) * cells_[1] + cellAlong(1, p.y)) * cells_[2] + cellAlong(2, p.z);
        ++cellStart_[static_cast<std::size_t>(cellOf[i]) + 1];
    }
    for (std::size_t cell = 0; cell < cellCount; ++cell) cellStart_[cell + 1] += cellStart_[cell];
    cellAtoms_.resize(static_cast<std::size_t>(cellStart_[cellCount]));
    std::vector<int> next(cellStart_.begin(), cellStart_.end() - 1);
    for (std::size_t i = 0; i < positions_.size(); ++i) {
        if (cellOf[i] < 0) continue;
        cellAtoms_[static_cast<std::size_t>(next[static_cast<std::size_t>(cellOf[i])]++)] = static_cast<int>(i);
    }
}

bool AtomCellGrid::within(float x, float y, float z, int atom) const {
    const Position& p = positions_[static_cast<std::size_t>(atom)];
    return floatDistance(x, y, z, p.x, p.y, p.z) <= radius_;
}

int AtomCellGrid::cellAlong(int axis, double coordinate) const {
    const double t = std::floor((coordinate - origin_[axis]) / cellSize_);
    if (t < 0.0) return 0;
    if (t >= static_cast<double>(cells_[axis])) return cells_[axis] - 1;
    return static_cast<int>(t);
}

void AtomCellGrid::atomsWithin(float x, float y, float z, std::vector<int>& found) const {
    found.clear();
    // A negative or undefined radius holds no distance (distances are >= 0).
    if (!(radius_ >= 0.0f)) return;
    const int atomCount = static_cast<int>(positions_.size());
    if (!finitePoint(x, y, z) || !std::isfinite(radius_)) {
        for (int i = 0; i < atomCount; ++i)
            if (within(x, y, z, i)) found.push_back(i);
        return;
    }
    // Atoms without a finite position are never within a finite radius of a
    // finite point, so only the binned atoms can be.
    if (cells_[0] == 0) return;

    // The float distance can fall short of the exact one by a few units in
    // its last place (a difference of 4 + 1e-7 rounds to 4); the bounds reach
    // a little further than the radius so that every atom it admits lies
    // inside them, and the float test below decides.
    const double q[3] = {x, y, z};
    const double reach = static_cast<double>(radius_) * (1.0 + 1e-5);
    int lo[3], hi[3];
    for (int axis = 0; axis < 3; ++axis) {
        lo[axis] = cellAlong(axis, q[axis] - reach);
        hi[axis] = cellAlong(axis, q[axis] + reach);
    }
    for (int i = lo[0]; i <= hi[0]; ++i) {
        for (int j = lo[1]; j <= hi[1]; ++j) {
            for (int k = lo[2]; k <= hi[2]; ++k) {
                const std::size_t cell = static_cast<std::size_t>((i * cells_[1] + j) * cells_[2] + k);
                for (int n = cellStart_[cell]; n < cellStart_[cell + 1]; ++n) {
                    const int atom = cellAtoms_[static_cast<std::size_t>(n)];
                    if (within(x, y, z, atom)) found.push_back(atom);
                }
            }
        }
    }
    std::sort(found.begin(), found.end());
}

}  // namespace seedtools
