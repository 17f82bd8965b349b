#include "residue_chains.h"

#include "fatal_error.h"
#include "process_pdb.h"

#include <array>
#include <cmath>
#include <fstream>
#include <map>

namespace seedtools {

namespace {

bool namesNoChain(char chain) { return chain == '\0' || chain == ' '; }

// Both files print three decimals: a position is its coordinates in 0.001 A.
std::array<long long, 3> placeOf(const ATOMStruct& atom) {
    return {std::llround(atom.x * 1000.0), std::llround(atom.y * 1000.0), std::llround(atom.z * 1000.0)};
}

}  // namespace

void takeChainsFrom(const std::string& path, std::vector<ATOMStruct>& atoms) {
    if (!std::ifstream(path)) throw FatalError("--chains-from " + path + ": cannot be opened\n", 1);
    ProcessPDB named;
    named.ReadPDB(path);
    // Of two atoms at one place, the first of the file names it.
    std::map<std::array<long long, 3>, char> chainAt;
    for (const auto* records : {&named.atoms, &named.hetatms}) {
        for (const ATOMStruct& atom : *records) {
            if (!namesNoChain(atom.chainID)) chainAt.emplace(placeOf(atom), atom.chainID);
        }
    }
    bool matched = false;
    for (ATOMStruct& atom : atoms) {
        const auto found = chainAt.find(placeOf(atom));
        if (found == chainAt.end()) continue;
        matched = true;
        if (namesNoChain(atom.chainID)) atom.chainID = found->second;
    }
    if (!matched) {
        throw FatalError("--chains-from " + path + ": names the chain of none of the molecule's atoms\n", 1);
    }
}

}  // namespace seedtools
