#pragma once

#include "labelled_seed.h"

#include <vector>

namespace seedtools {

// The serial numbers under a seed's "cAtom: " line, in file order.
template <class Number>
std::vector<int> closeSerials(const LabelledSeedOf<Number>& seed) {
    std::vector<int> serials;
    for (const CloseAtom& atom : seed.closeAtoms) serials.push_back(atom.serial);
    return serials;
}

// The residue numbers under a seed's "cRes: " line, in file order.
template <class Number>
std::vector<int> closeResidueNumbers(const LabelledSeedOf<Number>& seed) {
    std::vector<int> residues;
    for (const CloseResidue& residue : seed.closeResidues) residues.push_back(residue.resSeq);
    return residues;
}

}  // namespace seedtools
