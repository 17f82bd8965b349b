#include "score_clustering.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace seedtools {

std::vector<int> clusteredOrder(const std::vector<std::vector<double>>& similarity) {
    const std::size_t n = similarity.size();
    // Each live cluster: its leaves in order, at the slot of its smallest item. The
    // distance between clusters is the mean of 1 - similarity over every
    // pair of their items, kept as a sum and a count so that a merge
    // updates it exactly.
    std::vector<std::vector<int>> leaves(n);
    std::vector<bool> live(n, true);
    std::vector<std::vector<double>> sum(n, std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < n; ++i) {
        leaves[i] = {static_cast<int>(i)};
        for (std::size_t j = 0; j < n; ++j) {
            const double s = similarity[i][j];
            sum[i][j] = 1.0 - (std::isnan(s) ? 0.0 : s);
        }
    }
    std::vector<std::size_t> size(n, 1);
    for (std::size_t merges = 1; merges < n; ++merges) {
        std::size_t bestA = n, bestB = n;
        double best = std::numeric_limits<double>::infinity();
        for (std::size_t a = 0; a < n; ++a) {
            if (!live[a]) continue;
            for (std::size_t b = a + 1; b < n; ++b) {
                if (!live[b]) continue;
                const double mean = sum[a][b] / static_cast<double>(size[a] * size[b]);
                if (mean < best) {
                    best = mean;
                    bestA = a;
                    bestB = b;
                }
            }
        }
        // Clusters are kept at the slot of their smallest item, so a < b
        // holds the smaller item and its leaves come first.
        leaves[bestA].insert(leaves[bestA].end(), leaves[bestB].begin(), leaves[bestB].end());
        size[bestA] += size[bestB];
        live[bestB] = false;
        for (std::size_t c = 0; c < n; ++c) {
            if (!live[c] || c == bestA) continue;
            sum[bestA][c] += sum[bestB][c];
            sum[c][bestA] = sum[bestA][c];
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (live[i]) return leaves[i];
    }
    return {};
}

}  // namespace seedtools
