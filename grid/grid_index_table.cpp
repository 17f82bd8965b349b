/*
 * Keeps a dense table and a list of its occupied slots in step, so that restarting at the same
 * size resets just those slots.
 */
#include "grid_index_table.h"

#include <cstddef>

namespace seedtools {

void GridIndexTable::restart(int gridSize) {
    const std::size_t n = gridSize > 0 ? static_cast<std::size_t>(gridSize) : 0;
    if (table_.size() != n) {
        table_.assign(n, -1);
    } else {
        for (int key : filled_) table_[static_cast<std::size_t>(key)] = -1;
    }
    // Emptied last, because the loop above still needs the old keys.
    filled_.clear();
}

void GridIndexTable::put(long long key, int position) {
    if (key < 0 || key >= static_cast<long long>(table_.size())) return;
    int& slot = table_[static_cast<std::size_t>(key)];
    // Listed only while the slot is -1, so overwriting a position adds no second entry.
    if (slot == -1) filled_.push_back(static_cast<int>(key));
    slot = position;
}

int GridIndexTable::find(long long key) const {
    if (key < 0 || key >= static_cast<long long>(table_.size())) return -1;
    return table_[static_cast<std::size_t>(key)];
}

}  // namespace seedtools
