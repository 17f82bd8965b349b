#pragma once

#include "atom_struct.h"

#include <optional>
#include <string>
#include <vector>

namespace seedtools {

// The protein and ligand of a pocket, for pictures of it: the files its list
// line names, else found beside its seed file, where scripts/prepare leaves
// them (protein.pqr or protein.pdb, ligand.pdb). A pocket without a seed file
// (a packed collection) or without these files has none; a file that is named
// or there but cannot be read is refused by the structure readers
// (FatalError naming it).
struct PocketStructures {
    std::optional<std::vector<ATOMStruct>> protein;
    std::optional<std::vector<ATOMStruct>> ligand;
    std::string proteinPath;  // empty when not found
    std::string ligandPath;
};

PocketStructures findPocketStructures(const std::string& seedFilePath, const std::string& listedProtein = "",
                                      const std::string& listedLigand = "");

// The atoms as fixed-column PDB text without hydrogens (a viewer draws the
// heavy atoms; the text is half as long), then END.
std::string heavyAtomPdbText(const std::vector<ATOMStruct>& atoms);

}  // namespace seedtools
