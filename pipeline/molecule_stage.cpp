#include "molecule_stage.h"

#include "fatal_error.h"
#include "map_pdb2surf.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <utility>

namespace seedtools {

namespace {

// A file named on the command line that cannot be read would otherwise leave
// its property at zero everywhere and the run would look complete.
FatalError refusedFile(const std::string& option, const std::string& path, const std::string& why) {
    return FatalError(option + " " + path + ": " + why + "\n", 1);
}

void requireReadable(const std::string& option, const std::string& path) {
    errno = 0;
    std::ifstream in(path);
    if (!in) throw refusedFile(option, path, std::string("cannot be opened (") + std::strerror(errno) + ")");
}

}  // namespace

ProcessPDB readMoleculeAtoms(const RunConfig& config) {
    requireReadable("-mol2", config.mol2File);
    if (config.hasPqr) requireReadable("-q", config.pqrFile);
    if (config.hasXlogp) requireReadable("-xlp", config.xlogpFile);
    if (config.hasLigand) requireReadable("-l", config.ligandPdb);

    ProcessPDB molecule;
    molecule.ReadMOL2(config.mol2File);
    if (molecule.size() == 0) throw refusedFile("-mol2", config.mol2File, "holds no atoms");
    molecule.AssignLigandProperties();
    return molecule;
}

ProcessPDB readPqrRecords(const RunConfig& config) {
    ProcessPDB pqrRecords;
    if (!config.hasPqr) return pqrRecords;
    // Checked here as well: the reader would print its own message.
    requireReadable("-q", config.pqrFile);
    pqrRecords.ReadPQR(config.pqrFile);
    if (pqrRecords.size() == 0) throw refusedFile("-q", config.pqrFile, "holds no ATOM or HETATM line");
    return pqrRecords;
}

void completeMolecule(const RunConfig& config, ProcessPDB& molecule, ProcessPDB pqrRecords) {
    if (config.hasPqr) {
        // The seed file then names the close atoms and residues as the PQR
        // file does: its chains and residue numbers are the structure's own.
        // The naming reads positions only, which taking the records keeps.
        molecule.nameTablesFrom(pqrRecords);
        molecule.takePQRRecords(std::move(pqrRecords.atoms), std::move(pqrRecords.hetatms));
    }
    if (config.hasXlogp) {
        molecule.Read_XlogP(config.xlogpFile);
        // An atom the output does not list keeps the "not listed" mark.
        const bool listsAnAtom = std::any_of(molecule.atoms.begin(), molecule.atoms.end(),
                                             [](const ATOMStruct& atom) { return atom.arom != 0.1f; });
        if (!listsAnAtom) throw refusedFile("-xlp", config.xlogpFile, "lists none of the atoms of " + config.mol2File);
    }
    if (config.hasLigand) {
        ProcessPDB ligand;
        ligand.ReadPDB(config.ligandPdb);
        // Callers know a ligand file without atoms by this text and status.
        if (ligand.size() == 0) throw FatalError("no atom or hetatm found in " + config.ligandPdb + "\n", -1);
    }
}

void mapAtomProperties(const RunConfig& config, std::vector<ATOMStruct> atoms, SurfVec& surfaces, SeedVec& seeds,
                       int threads) {
    // Hydrogen bonds are looked for closer in than the descriptor radius:
    // product in double, stored as float.
    const float hbRadius = static_cast<float>(0.8 * static_cast<double>(config.LZDrad));
    const MapPdb2Surf mapper(std::move(atoms), seeds.geometry);
    mapper.mapHydrogenBonds(surfaces, &seeds, hbRadius, threads);
    if (config.hasXlogp) mapper.mapHydrophobicity(surfaces, threads);
    if (config.aromaticity) mapper.mapAromaticity(surfaces, &seeds, config.LZDrad, threads);
}

}  // namespace seedtools
