#pragma once

#include "surf.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace seedtools {

// A grid index as a key of its own, so that neighbours are neighbours in
// space (the linear grid key wraps from the end of a row to the next), wide
// enough that a step off a point far off the grid cannot overflow.
using GridTriple = std::array<long long, 3>;

inline GridTriple tripleOf(const Surf& s) { return {s.a, s.b, s.c}; }

// A box of grid points, both ends included on every axis (none when an end
// lies below the other), with a cell per point for lookups in constant time.
// A point outside the box has no cell.
class GridBox {
public:
    GridBox(const GridTriple& lo, const GridTriple& hi) : lo_(lo), hi_(hi) {}

    // The smallest box that holds the given points of `surfs` (list indices).
    template <typename Indices>
    static GridBox around(const SurfList& surfs, const Indices& points) {
        GridTriple lo{0, 0, 0}, hi{-1, -1, -1};
        bool first = true;
        for (int i : points) {
            const GridTriple t = tripleOf(surfs[static_cast<std::size_t>(i)]);
            for (int axis = 0; axis < 3; ++axis) {
                lo[axis] = first ? t[axis] : std::min(lo[axis], t[axis]);
                hi[axis] = first ? t[axis] : std::max(hi[axis], t[axis]);
            }
            first = false;
        }
        return GridBox(lo, hi);
    }

    const GridTriple& lo() const { return lo_; }
    const GridTriple& hi() const { return hi_; }

    std::size_t size() const {
        std::size_t n = 1;
        for (int axis = 0; axis < 3; ++axis) n *= static_cast<std::size_t>(std::max(hi_[axis] - lo_[axis] + 1, 0LL));
        return n;
    }

    // The cell of t, or -1 when t lies outside the box.
    long long cell(const GridTriple& t) const {
        long long at = 0;
        for (int axis = 0; axis < 3; ++axis) {
            if (t[axis] < lo_[axis] || t[axis] > hi_[axis]) return -1;
            at = at * (hi_[axis] - lo_[axis] + 1) + (t[axis] - lo_[axis]);
        }
        return at;
    }

private:
    GridTriple lo_, hi_;
};

}  // namespace seedtools
