/*
 * Grows a connected subset of a pocket's probes best-first: a queue holds the probes touching the
 * core so far, and the most buried one joins next. With buriedness 0.9, 0.6, 0.8 in a row and a
 * count of 2, the core is the first two, since the third is only reached through the second.
 */
#include "pocket_core.h"

#include <algorithm>
#include <map>
#include <queue>
#include <utility>

namespace seedtools {

std::vector<std::size_t> pocketCore(const FoundPocket& pocket, std::size_t count) {
    const std::size_t n = pocket.probes.size();
    if (n == 0 || count == 0) return {};
    std::map<std::array<int, 3>, std::size_t> at;
    for (std::size_t i = 0; i < n; ++i) at.emplace(pocket.cells[i], i);

    // Most buried first; of equals the lower index, which is lattice order.
    const auto later = [&](std::size_t a, std::size_t b) {
        // The queue serves its largest element first, so this returns true when a must wait for b.
        if (pocket.buriedness[a] != pocket.buriedness[b]) return pocket.buriedness[a] < pocket.buriedness[b];
        return a > b;
    };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> front(later);
    std::vector<char> reached(n, 0);
    std::size_t start = 0;
    for (std::size_t i = 1; i < n; ++i) {
        if (pocket.buriedness[i] > pocket.buriedness[start]) start = i;
    }
    front.push(start);
    reached[start] = 1;
    std::vector<std::size_t> core;
    while (!front.empty() && core.size() < count) {
        const std::size_t p = front.top();
        front.pop();
        core.push_back(p);
        const std::array<int, 3>& c = pocket.cells[p];
        for (int di = -1; di <= 1; ++di) {
            for (int dj = -1; dj <= 1; ++dj) {
                for (int dk = -1; dk <= 1; ++dk) {
                    const auto q = at.find({c[0] + di, c[1] + dj, c[2] + dk});
                    if (q == at.end() || reached[q->second]) continue;
                    // Marked when queued rather than when taken, so a probe touching several core
                    // members enters the queue once.
                    reached[q->second] = 1;
                    front.push(q->second);
                }
            }
        }
    }
    // Probes were taken in order of buriedness; sorting restores the ascending index order that
    // callers are promised.
    std::sort(core.begin(), core.end());
    return core;
}

}  // namespace seedtools
