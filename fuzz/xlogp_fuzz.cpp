// The XLOGP3 reader (-xlp), which matches its lines to the atoms of the
// molecule by serial number: a few atoms are there to be matched.

#include "fatal_error.h"
#include "fuzz_input.h"
#include "process_pdb.h"

using namespace seedtools;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = writeScratchFile("molecule.xlogp", data, size);
    try {
        ProcessPDB molecule;
        for (int serial = 1; serial <= 12; ++serial) {
            ATOMStruct atom;
            atom.serial = serial;
            molecule.atoms.push_back(atom);
        }
        molecule.Read_XlogP(path);
    } catch (const FatalError&) {
    }
    return 0;
}
