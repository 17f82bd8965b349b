/*
 * Copies chain names from one list of atoms to another by matching rounded positions. The atoms
 * are taken in runs of one residue, and the first atom found in the position map names the whole
 * run.
 */
#include "chain_names.h"

#include <cmath>
#include <map>
#include <tuple>

namespace seedtools {

namespace {

// Structure files print coordinates to 0.001 A: a file and the one made from
// it agree on these keys wherever an atom was kept.
using PositionKey = std::tuple<long long, long long, long long>;

// Rounding absorbs the error of binary fractions: 12.3449999 and 12.345 both give 12345, where
// truncation would give 12344 for the first.
PositionKey keyOf(const ATOMStruct& atom) {
    return {std::llround(static_cast<double>(atom.x) * 1000.0), std::llround(static_cast<double>(atom.y) * 1000.0),
            std::llround(static_cast<double>(atom.z) * 1000.0)};
}

bool sameResidue(const ATOMStruct& a, const ATOMStruct& b) {
    return a.resSeq == b.resSeq && a.iCode == b.iCode && a.resName == b.resName;
}

}  // namespace

int carryChainNames(std::vector<ATOMStruct>& atoms, const std::vector<ATOMStruct>& named) {
    std::map<PositionKey, char> chainAt;
    // emplace keeps the first atom when two share a position.
    for (const ATOMStruct& atom : named) chainAt.emplace(keyOf(atom), atom.chainID);
    int residues = 0;
    for (std::size_t first = 0; first < atoms.size();) {
        std::size_t end = first + 1;
        while (end < atoms.size() && sameResidue(atoms[end], atoms[first])) ++end;
        for (std::size_t i = first; i < end; ++i) {
            const auto found = chainAt.find(keyOf(atoms[i]));
            if (found == chainAt.end()) continue;
            // Starts at first, not i, so atoms before the match are named too.
            for (std::size_t k = first; k < end; ++k) atoms[k].chainID = found->second;
            ++residues;
            break;
        }
        first = end;
    }
    return residues;
}

}  // namespace seedtools
