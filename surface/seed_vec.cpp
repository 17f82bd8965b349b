/*
 * Holds the seeds in a list and finds them by position or by grid point. A grid lookup turns (a,
 * b, c) into a key of the geometry, asks the table for a position and indexes the list with it.
 * The table is mutable, so even a const lookup may build it; threads that share a collection need
 * it filled first. The geometry has to be set before the table is built, since the keys come from
 * it.
 */
#include "seed_vec.h"

#include "fatal_error.h"

#include <cmath>
#include <cstddef>
#include <iostream>
#include <string>
#include <utility>

namespace seedtools {

namespace {

std::string missingSeed(int i) { return "cannot find seed with ind " + std::to_string(i) + "\n"; }

}  // namespace

void SeedVec::init() {
    geometry = GridGeometry();
    seeds_.clear();
    abcIndex_ = GridIndexTable();
}

void SeedVec::reserveSeeds(int n) {
    if (n > 0) seeds_.reserve(static_cast<std::size_t>(n));
}

int SeedVec::pushSeed(const Seed& s) {
    seeds_.push_back(s);
    return size() - 1;
}

// Shares the range test and message of the const overload; the cast only takes back the const
// added here.
Seed* SeedVec::getSeed(int i) { return const_cast<Seed*>(static_cast<const SeedVec*>(this)->getSeed(i)); }

const Seed* SeedVec::getSeed(int i) const {
    if (i < 0 || i >= size()) {
        std::cout << missingSeed(i);
        return nullptr;
    }
    return &seeds_[static_cast<std::size_t>(i)];
}

Seed SeedVec::seedCopy(int i) const {
    if (i < 0 || i >= size()) throw FatalError(missingSeed(i), -1);
    return seeds_[static_cast<std::size_t>(i)];
}

int SeedVec::getABC(int& a, int& b, int& c, int i) const {
    if (i < 0 || i >= size()) return -9999;
    seeds_[static_cast<std::size_t>(i)].getABC(a, b, c);
    return 1;
}

Seed* SeedVec::getSeed(int a, int b, int c) {
    // Testing for a negative index is enough, because getSeedIndex already turns positions past
    // the end into -1.
    const int i = getSeedIndex(a, b, c);
    return i < 0 ? nullptr : &seeds_[static_cast<std::size_t>(i)];
}

const Seed* SeedVec::getSeed(int a, int b, int c) const {
    const int i = getSeedIndex(a, b, c);
    return i < 0 ? nullptr : &seeds_[static_cast<std::size_t>(i)];
}

int SeedVec::getSeedIndex(int a, int b, int c) const {
    if (abcIndex_.empty()) mapSeedABC();
    const int position = abcIndex_.find(geometry.key(a, b, c));
    // A table built before the list was replaced may name a position the
    // list no longer has.
    return position < size() ? position : -1;
}

void SeedVec::mapSeedABC() const {
    abcIndex_.restart(geometry.size());
    for (int i = 0; i < size(); ++i) {
        int a, b, c;
        seeds_[static_cast<std::size_t>(i)].getABC(a, b, c);
        // Positions go in ascending order: with seeds 2 and 5 at one grid point, the table ends up
        // naming 5.
        abcIndex_.put(geometry.key(a, b, c), i);
    }
}


void SeedVec::setSeeds(SeedList list) {
    // The list must be in place before the table is rebuilt, since mapSeedABC reads seeds_.
    seeds_ = std::move(list);
    mapSeedABC();
}

int SeedVec::IN_RANGE(int a1, int b1, int c1, int a2, int b2, int c2, float r) {
    const float da = static_cast<float>(a1 - a2);
    const float db = static_cast<float>(b1 - b2);
    const float dc = static_cast<float>(c1 - c2);
    const float d = std::sqrt(da * da + db * db + dc * dc);
    // The comparison is strict: for r = 2 an offset of (2, 0, 0) gives 0, while (1, 1, 1), at
    // about 1.73, gives 1.
    return r > d ? 1 : 0;
}

VolumeDX SeedVec::getSeedsDX() const {
    VolumeDX grid = zeroGrid(geometry);
    double* values = grid.getGrid();
    const long long n = geometry.size();
    for (const Seed& s : seeds_) {
        int a, b, c;
        s.getABC(a, b, c);
        const long long key = geometry.key(a, b, c);
        // A seed off the grid has no cell to mark.
        if (key < 0 || key >= n) continue;
        values[key] = 1.0;
    }
    return grid;
}

}  // namespace seedtools
