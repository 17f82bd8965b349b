// The MOL2 reader of the molecule (-mol2), with the atom typing that runs on
// what it read straight after.

#include "fatal_error.h"
#include "fuzz_input.h"
#include "process_pdb.h"

using namespace seedtools;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = writeScratchFile("molecule.mol2", data, size);
    try {
        ProcessPDB molecule;
        molecule.ReadMOL2(path);
        const int atomCount = static_cast<int>(molecule.atoms.size());
        for (const ATOMStruct& atom : molecule.atoms) {
            requireThat(atom.neiNum >= 0 && atom.neiNum <= 6, "an atom has at most six neighbours");
            for (int k = 0; k < atom.neiNum; ++k) {
                const int other = atom.nei[static_cast<size_t>(k)];
                requireThat(other >= 0 && other < atomCount, "a neighbour is an atom of the list");
            }
        }
        molecule.AssignLigandProperties();
    } catch (const FatalError&) {
    }
    return 0;
}
