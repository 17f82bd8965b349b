#pragma once

#include "large_block.h"

#include <vector>

namespace seedtools {

// Position in a list by grid key, over a dense table of one int per grid point
// (-1 = none), so that a lookup costs O(1) however many points the list has.
// A key outside the table finds nothing and is not stored. Starting afresh
// costs the number of entries, not the size of the grid, once the table has
// the grid's size.
class GridIndexTable {
public:
    // Holds no entry: the collections then build it before a lookup.
    bool empty() const { return filled_.empty(); }
    // Drops every entry and sizes the table for gridSize points.
    void restart(int gridSize);
    // Stores key -> position; a later put of the same key wins.
    void put(long long key, int position);
    // The stored position, or -1.
    int find(long long key) const;

private:
    std::vector<int, LargeBlockAllocator<int>> table_;
    std::vector<int> filled_;  // keys holding a position, to clear them cheaply
};

}  // namespace seedtools
