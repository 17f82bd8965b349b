#pragma once

#include <vector>

namespace seedtools {

// The order of the leaves of an average-linkage clustering of n items whose
// distances are 1 - similarity (similarity[i][j], symmetric, in [0, 1]): items
// alike end up next to each other, as a heat map wants them. At each step
// the two closest clusters merge, ties going to the clusters of the smallest
// items, so that the order is the same on every run; the merged cluster
// lists the leaves of the one holding the smaller item first. A similarity
// that is not a number counts as 0.
std::vector<int> clusteredOrder(const std::vector<std::vector<double>>& similarity);

}  // namespace seedtools
