/*
 * Turns a structure file into one flat list of atoms, whichever format it is in. The lower-cased
 * extension picks the reader, and an unknown one is refused before the disk is touched. The path
 * must then pass the regular-file check and open for reading before a reader runs. Both the mmCIF
 * branch and the ProcessPDB branch put ATOM records ahead of the rest and refuse an empty list.
 */
#include "protein_file.h"

#include "fatal_error.h"
#include "mmcif_atoms.h"
#include "regular_file.h"
#include "process_pdb.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace seedtools {

namespace {

// A dot counts only after the last slash: "Set.1/Protein.PDB" gives "pdb", while "set.1/protein"
// gives an empty extension.
std::string lowerExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

}  // namespace

std::vector<ATOMStruct> readProteinFile(const std::string& path, const std::string& what) {
    const auto refuse = [&](const std::string& why) {
        throw FatalError("seedsearch view: " + what + " " + path + ": " + why + "\n", 1, FatalError::Stream::Err);
    };
    const std::string extension = lowerExtension(path);
    const bool mmcif = extension == "cif" || extension == "mmcif";
    if (!mmcif && extension != "pdb" && extension != "ent" && extension != "pqr" && extension != "mol2") {
        refuse("the name ends in neither .pdb, .ent, .cif, .mmcif, .pqr nor .mol2");
    }
    // Checked here: the readers report a file they cannot open on standard
    // output and carry on.
    const std::string notRegular = whyNotRegularFile(path);
    if (!notRegular.empty()) refuse(notRegular);
    // Cleared so that the reason printed below cannot be left over from an earlier call.
    errno = 0;
    if (!std::ifstream(path)) refuse(std::string("cannot be opened (") + std::strerror(errno) + ")");

    if (mmcif) {
        std::ifstream in(path);
        std::vector<ATOMStruct> atoms = readMmcifAtoms(in, path);
        // The partition is stable, so the file's order survives inside both groups; the other
        // branch gets the same grouping by joining two lists.
        std::stable_partition(atoms.begin(), atoms.end(), [](const ATOMStruct& a) { return a.recName == "ATOM"; });
        if (atoms.empty()) refuse("holds no atom");
        return atoms;
    }
    ProcessPDB structure;
    if (extension == "pqr") {
        structure.ReadPQR(path);
    } else if (extension == "mol2") {
        structure.ReadMOL2(path);
    } else {
        structure.ReadPDB(path);
    }
    std::vector<ATOMStruct> atoms = std::move(structure.atoms);
    atoms.insert(atoms.end(), structure.hetatms.begin(), structure.hetatms.end());
    if (atoms.empty()) refuse("holds no atom");
    return atoms;
}

}  // namespace seedtools
