// Both PQR readers: the blank-separated one of -q and the fixed-column one of
// the selection by surface atoms (-psel).

#include "atom_promises.h"
#include "fatal_error.h"
#include "fuzz_input.h"
#include "process_pdb.h"

using namespace seedtools;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = writeScratchFile("molecule.pqr", data, size);
    try {
        ProcessPDB molecule;
        molecule.ReadPQR(path);
        // Into a structure that holds atoms, lines add charge and radius.
        molecule.ReadPQR(path);
        ProcessPDB surfaceAtoms;
        surfaceAtoms.ReadPQR_detail(path);
        checkFiniteCoordinates(surfaceAtoms.atoms);
        checkFiniteCoordinates(surfaceAtoms.hetatms);
    } catch (const FatalError&) {
    }
    return 0;
}
