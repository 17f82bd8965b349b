/*
 * Finds and reads the structures that belong to a pocket, and turns atoms into PDB text for a
 * viewer. A listed path wins over a file beside the seed file, and a structure without a path
 * stays unset.
 */
#include "pocket_structures.h"

#include "protein_file.h"
#include "superposition.h"
#include "view_pdb_files.h"

#include <filesystem>
#include <sstream>

namespace seedtools {

namespace {

// The error_code overload makes a missing or unreachable file an empty string instead of an
// exception.
std::string existing(const std::filesystem::path& folder, const char* name) {
    std::error_code error;
    const std::filesystem::path path = folder / name;
    return std::filesystem::is_regular_file(path, error) ? path.string() : std::string();
}

// Columns 77-78 of a written line, where writeMovedProtein puts the element.
bool isHydrogenLine(const std::string& line) {
    // The length test comes first, since substr throws when it starts past the end of a line.
    // Column 77 is index 76.
    if (line.size() < 78 || (line.compare(0, 4, "ATOM") != 0 && line.compare(0, 6, "HETATM") != 0)) return false;
    const std::string element = line.substr(76, 2);
    return element == " H" || element == "H " || element == " D";
}

}  // namespace

PocketStructures findPocketStructures(const std::string& seedFilePath, const std::string& listedProtein,
                                      const std::string& listedLigand) {
    PocketStructures found;
    found.proteinPath = listedProtein;
    found.ligandPath = listedLigand;
    if (!seedFilePath.empty()) {
        const std::filesystem::path folder = std::filesystem::path(seedFilePath).parent_path();
        // A listed path is not checked for existence, so a wrong one reaches the reader and is not
        // replaced by a neighbour. The PQR file is preferred to the PDB file.
        if (found.proteinPath.empty()) found.proteinPath = existing(folder, "protein.pqr");
        if (found.proteinPath.empty()) found.proteinPath = existing(folder, "protein.pdb");
        if (found.ligandPath.empty()) found.ligandPath = existing(folder, "ligand.pdb");
    }
    if (!found.proteinPath.empty()) found.protein = readProteinFile(found.proteinPath);
    if (!found.ligandPath.empty()) found.ligand = readProteinFile(found.ligandPath);
    return found;
}

std::string heavyAtomPdbText(const std::vector<ATOMStruct>& atoms) {
    std::ostringstream all;
    writeMovedProtein(atoms, RigidTransform{}, all);
    std::istringstream lines(all.str());
    std::string text;
    for (std::string line; std::getline(lines, line);) {
        if (isHydrogenLine(line)) continue;
        // A field the file left unknown (a PQR's chain) is printed as a NUL
        // character, which no viewer reads as a blank.
        for (char& c : line) {
            if (c == '\0') c = ' ';
        }
        text += line + '\n';
    }
    return text;
}

}  // namespace seedtools
