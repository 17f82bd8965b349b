// The PDB reader of the ligand (-l).

#include "atom_promises.h"
#include "fatal_error.h"
#include "fuzz_input.h"
#include "process_pdb.h"

using namespace seedtools;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = writeScratchFile("ligand.pdb", data, size);
    try {
        ProcessPDB ligand;
        ligand.ReadPDB(path);
        checkFiniteCoordinates(ligand.atoms);
        checkFiniteCoordinates(ligand.hetatms);
        // A second read into the same structure takes the merging path.
        ligand.ReadPDB(path);
        std::vector<float> x, y, z;
        ligand.getMinCenMax(x, y, z);
    } catch (const FatalError&) {
    }
    return 0;
}
