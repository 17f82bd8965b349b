/*
 * Narrows a packed collection to the pockets whose signatures resemble a query's most, comparing
 * signatures without loading any seeds. The collection is cut into stretches scored in parallel,
 * each trimmed to its own best, and the survivors are merged and trimmed once more. The inverse
 * spreads that scale the comparison come from a separate pass over the signatures.
 */
#include "first_pass.h"

#include "parallel_loop.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace seedtools {

std::vector<std::size_t> firstPassCandidates(const PackedCollection& pack, const PocketSignature& query,
                                             const std::array<double, kSignatureLength>& inverseSpreads,
                                             std::size_t count, int threads, std::size_t stretch) {
    using Scored = std::pair<double, std::size_t>;
    // Comparing indices on equal scores leaves no two entries tied, so the selected set is fully
    // determined.
    const auto better = [](const Scored& a, const Scored& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    };
    const std::size_t total = pack.size();
    // Rounds up: 10 pockets in stretches of 4 give 3, the last holding 2. `stretch` must be at
    // least 1.
    const std::size_t stretches = (total + stretch - 1) / stretch;
    std::vector<std::vector<Scored>> best(stretches);
    runParallelLoop(static_cast<int>(stretches), threads, [&](int index, int) {
        const std::size_t from = static_cast<std::size_t>(index) * stretch;
        const std::size_t to = std::min(total, from + stretch);
        // Each index fills its own slot, so no lock is needed.
        std::vector<Scored>& scored = best[static_cast<std::size_t>(index)];
        scored.reserve(to - from);
        for (std::size_t i = from; i < to; ++i) {
            scored.emplace_back(signatureSimilarity(query, pack.signature(i), inverseSpreads), i);
        }
        if (scored.size() > count) {
            std::nth_element(scored.begin(), scored.begin() + static_cast<std::ptrdiff_t>(count), scored.end(), better);
            scored.resize(count);
            scored.shrink_to_fit();
        }
    });
    std::vector<Scored> all;
    for (std::vector<Scored>& part : best) all.insert(all.end(), part.begin(), part.end());
    // Trimming earlier loses nothing: an entry beaten by `count` others in its stretch is beaten
    // overall too.
    if (all.size() > count) {
        std::nth_element(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count), all.end(), better);
        all.resize(count);
    }
    std::vector<std::size_t> chosen;
    for (const Scored& entry : all) chosen.push_back(entry.second);
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

std::array<double, kSignatureLength> collectionSpreads(const PackedCollection& pack) {
    SignatureScales scales;
    for (std::size_t i = 0; i < pack.size(); ++i) scales.add(pack.signature(i));
    return scales.inverseSpreads();
}

}  // namespace seedtools
