/*
 * Holds the surface points in a shared list, finds them by grid point through a lazily built
 * table, and turns their property values into grids, windows and bounding boxes. The three value
 * outputs follow one rule: a point's cell comes from its grid key, keys off the grid are skipped,
 * and the last point in the list wins a cell. They walk the list directly and so do not depend on
 * the table. Changes that replace the points swap in a new list object, because seeds may still
 * share the old one.
 */
#include "surf_vec.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace seedtools {

SurfVec::SurfVec() : surfs_(std::make_shared<SurfList>()) {}

// The table can be copied as it is, since it holds positions and the copied list keeps the same
// order.
SurfVec::SurfVec(const SurfVec& other)
    : geometry(other.geometry),
      surfs_(std::make_shared<SurfList>(*other.surfs_)),
      abcIndex_(other.abcIndex_) {}

// The exchange leaves `other` with a list of its own, so surfs_ is not null there and size() can
// still dereference it.
SurfVec::SurfVec(SurfVec&& other)
    : geometry(other.geometry),
      surfs_(std::exchange(other.surfs_, std::make_shared<SurfList>())),
      abcIndex_(std::move(other.abcIndex_)) {
    // A table left over here would describe points that `other` no longer has.
    other.abcIndex_ = GridIndexTable();
}

// No move assignment is declared, so assigning from a temporary also comes here and copies the
// points; seeds linked to the source's list do not follow.
SurfVec& SurfVec::operator=(const SurfVec& other) {
    if (this != &other) {
        geometry = other.geometry;
        surfs_ = std::make_shared<SurfList>(*other.surfs_);
        abcIndex_ = other.abcIndex_;
    }
    return *this;
}

void SurfVec::init() {
    geometry = GridGeometry();
    // Clearing the list in place would take the points away from seeds that still share it.
    surfs_ = std::make_shared<SurfList>();
    abcIndex_ = GridIndexTable();
}

void SurfVec::reserveSurfs(int n) {
    if (n > 0) surfs_->reserve(static_cast<std::size_t>(n));
}

int SurfVec::pushSurf(const Surf& s) {
    surfs_->push_back(s);
    return size() - 1;
}

Surf* SurfVec::getSurf(int i) {
    return const_cast<Surf*>(static_cast<const SurfVec*>(this)->getSurf(i));
}

const Surf* SurfVec::getSurf(int i) const {
    if (i < 0 || i >= size()) return nullptr;
    return &(*surfs_)[static_cast<std::size_t>(i)];
}

// An index of -1 from the lookup fails getSurf's range test and so becomes null.
Surf* SurfVec::getSurf(int a, int b, int c) { return getSurf(getSurfIndex(a, b, c)); }

const Surf* SurfVec::getSurf(int a, int b, int c) const { return getSurf(getSurfIndex(a, b, c)); }

int SurfVec::getSurfIndex(int a, int b, int c) const {
    if (abcIndex_.empty()) mapSurfABC();
    const int position = abcIndex_.find(geometry.key(a, b, c));
    // A table built before the list was replaced may name a position the
    // list no longer has.
    return position < size() ? position : -1;
}

void SurfVec::mapSurfABC() const {
    abcIndex_.restart(geometry.size());
    for (int i = 0; i < size(); ++i) {
        const Surf& s = (*surfs_)[static_cast<std::size_t>(i)];
        abcIndex_.put(geometry.key(s.a, s.b, s.c), i);
    }
}


void SurfVec::setSurfs(SurfList list) {
    // The geometry must already be the new list's, because the rebuild on the next line computes
    // its keys from it.
    surfs_ = std::make_shared<SurfList>(std::move(list));
    mapSurfABC();
}

VolumeDX SurfVec::getSurfsDX() const { return getSurfsDX(0); }

VolumeDX SurfVec::getSurfsDX(int slot) const {
    VolumeDX grid = zeroGrid(geometry);
    writeValuesInto(slot, grid);
    return grid;
}

void SurfVec::writeValuesInto(int slot, VolumeDX& grid) const {
    double* values = grid.getGrid();
    const long long n = geometry.size();
    // Slot 0 and slots outside the range count as occupancy, so getPro is never called with a slot
    // that would throw.
    const bool occupancy = slot < 1 || slot >= Surf::kSlots;
    for (const Surf& s : *surfs_) {
        const long long key = geometry.key(s.a, s.b, s.c);
        // A point off the grid has no cell to mark.
        if (key < 0 || key >= n) continue;
        values[key] = occupancy ? 1.0 : s.getPro(slot);
    }
}

std::shared_ptr<double[]> SurfVec::windowValues(int slot, const GridBox& box) const {
    auto values = makeLargeArray<double>(box.size());
    const long long n = geometry.size();
    const long long plane = static_cast<long long>(geometry.counts[1]) * geometry.counts[2];
    const bool occupancy = slot < 1 || slot >= Surf::kSlots;
    for (const Surf& s : *surfs_) {
        // The cell writeValuesInto writes, as a grid point.
        const long long key = geometry.key(s.a, s.b, s.c);
        if (key < 0 || key >= n) continue;
        // Splits the key back into a grid point: with ny = 4 and nz = 5 a plane has 20 cells, and
        // key 33 gives a = 1, b = 13 / 5 = 2, c = 3.
        const long long cell = box.cell({key / plane, key % plane / geometry.counts[2], key % geometry.counts[2]});
        // A negative cell means that the point lies outside the box.
        if (cell >= 0) values[cell] = occupancy ? 1.0 : s.getPro(slot);
    }
    return values;
}


std::vector<ValueBox> SurfVec::valueBoxes(const std::vector<int>& slots) const {
    std::vector<ValueBox> boxes(slots.size());
    const long long n = geometry.size();
    const long long plane = static_cast<long long>(geometry.counts[1]) * geometry.counts[2];
    // A cell holds the value of the last point written to it: the points on
    // the grid by cell, and within a cell by position in the list.
    std::vector<std::pair<long long, int>> cells;
    cells.reserve(surfs_->size());
    for (std::size_t t = 0; t < surfs_->size(); ++t) {
        const Surf& s = (*surfs_)[t];
        const long long key = geometry.key(s.a, s.b, s.c);
        if (key >= 0 && key < n) cells.emplace_back(key, static_cast<int>(t));
    }
    // Pairs sort by key and then by list position, so the last entry of each run of equal keys is
    // the point whose value the cell holds.
    std::sort(cells.begin(), cells.end());
    for (std::size_t c = 0; c < cells.size(); ++c) {
        const long long key = cells[c].first;
        // With (7, 2), (7, 5) and (9, 1), the first is passed over and point 5 speaks for cell 7.
        // An overwritten nonzero value therefore cannot widen a box.
        if (c + 1 < cells.size() && cells[c + 1].first == key) continue;
        const Surf& s = (*surfs_)[static_cast<std::size_t>(cells[c].second)];
        const int at[3] = {static_cast<int>(key / plane), static_cast<int>(key / geometry.counts[2] % geometry.counts[1]), static_cast<int>(key % geometry.counts[2])};
        for (std::size_t k = 0; k < slots.size(); ++k) {
            const bool occupancy = slots[k] < 1 || slots[k] >= Surf::kSlots;
            // Occupancy is 1.0 everywhere, so such a slot's box takes in every occupied cell; a
            // slot with only zeros leaves its box without any point added.
            if ((occupancy ? 1.0 : s.getPro(slots[k])) != 0.0) boxes[k].add(at[0], at[1], at[2]);
        }
    }
    return boxes;
}

}  // namespace seedtools
