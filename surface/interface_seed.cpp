/*
 * Tests each seed in two stages: a cheap check against the ligand's widened box, then a scan over
 * the atoms that ends at the first hit. Kept seeds gather in a list of their own, which goes to
 * finishSelection only after the loop, so the collection is not changed while it is being walked.
 */
#include "interface_seed.h"

#include "fatal_error.h"
#include "seed_selection.h"

#include <cmath>
#include <utility>
#include <vector>

namespace seedtools {

ProcessPDB InterfaceSeed(SeedVec& seeds, const std::string& ligandFile, float cutoffA) {
    ProcessPDB ligand;
    ligand.ReadPDB(ligandFile);
    std::vector<ATOMStruct> atoms = ligand.getATOM();
    if (atoms.empty()) atoms = ligand.getHETATM();
    if (atoms.empty()) throw FatalError("no atom or hetatm found in " + ligandFile + "\n", -1);

    // The ligand's box widened by the cutoff, in float: a point outside it has
    // no atom within the cutoff.
    float lo[3], hi[3];
    ligand.getMin(lo[0], lo[1], lo[2]);
    ligand.getMax(hi[0], hi[1], hi[2]);
    for (int axis = 0; axis < 3; ++axis) {
        lo[axis] -= cutoffA;
        hi[axis] += cutoffA;
    }

    SeedList kept;
    for (const Seed& seed : seeds.getSeeds()) {
        float p[3];
        seed.getXYZ(p[0], p[1], p[2]);
        bool outside = false;
        // With ligand bounds 2 and 10 and a cutoff of 4, the interval is -2 to 14, and a seed at
        // 15 skips the atom scan.
        for (int axis = 0; axis < 3; ++axis) outside = outside || p[axis] < lo[axis] || p[axis] > hi[axis];
        if (outside) continue;
        for (const ATOMStruct& atom : atoms) {
            const float dx = p[0] - atom.x, dy = p[1] - atom.y, dz = p[2] - atom.z;
            // The test is strict, so a seed exactly at the cutoff is dropped.
            if (std::sqrt(dx * dx + dy * dy + dz * dz) < cutoffA) {
                kept.push_back(seed);
                break;
            }
        }
    }
    finishSelection(seeds, std::move(kept));
    return ligand;
}

ProcessPDB InterfaceSeedClosest(SeedVec& seeds, const std::string& ligandFile, float cutoffA) {
    ProcessPDB ligand = InterfaceSeed(seeds, ligandFile, cutoffA);
    ligand.printPDB();
    return ligand;
}

}  // namespace seedtools
