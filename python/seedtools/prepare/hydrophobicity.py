"""protein.xlogp: per-atom Crippen logP contributions and aromaticity from RDKit."""

import os

from .errors import step_failure
from .tools import debian_module

def xlogp_line(serial, name, element, atom_type, contribution):
    """One atom line in the columns seeddesc -xlp reads: serial 11-14, atom type
    39-49, contribution 52-57."""
    return "%10s%4d %-4s%9s%-2s%8s%-11s  %6.3f" % ("", serial, name[:4], "", element[:2], "",
                                                 atom_type[:11], contribution)


def write_xlogp(log, work, babel_pdb, pairs, atoms):
    """protein.xlogp from RDKit's Crippen contributions of every atom (hydrogens
    too), read from the PDB that Open Babel got; RDKit's aromaticity decides the
    '.ar' types that seeddesc -ar counts as aromatic."""
    chem = debian_module("rdkit.Chem")
    descriptors = debian_module("rdkit.Chem.rdMolDescriptors")
    step = "hydrophobicity"
    molecule = chem.MolFromPDBFile(babel_pdb, removeHs=False, sanitize=False)
    if molecule is None:
        raise step_failure(step, "RDKit", babel_pdb, "the PDB file could not be read")
    try:
        chem.SanitizeMol(molecule)
    except Exception as error:  # RDKit raises its own kinds, not exported by name
        raise step_failure(step, "RDKit", babel_pdb, str(error))
    if molecule.GetNumAtoms() != len(atoms):
        raise step_failure(step, "RDKit", babel_pdb, "read %d atoms of %d"
                           % (molecule.GetNumAtoms(), len(atoms)))
    contributions = descriptors._CalcCrippenContribs(molecule)
    path = os.path.join(work, "protein.xlogp")
    aromatic = 0
    with open(path, "w", encoding="utf-8") as handle:
        handle.write("# Per-atom logP contributions (Wildman-Crippen, RDKit %s) of the atoms of\n"
                     "# protein.mol2; atom types are Sybyl types, '.ar' where RDKit finds the\n"
                     "# atom aromatic. Written by scripts/prepare.\n"
                     "# serial 11-14, name 16-19, element 29-30, type 39-49, contribution 52-57\n"
                     % debian_module("rdkit").__version__)
        for serial, index, sybyl in pairs:
            atom = molecule.GetAtomWithIdx(index)
            element = atom.GetSymbol()
            if atom.GetIsAromatic():
                atom_type = element + ".ar"
                aromatic += 1
            elif sybyl.endswith(".ar"):
                atom_type = element + ".2"
            else:
                atom_type = sybyl
            handle.write(xlogp_line(serial, atoms[index]["name"], element, atom_type,
                                    contributions[index][0]) + "\n")
    total = sum(contributions[index][0] for _, index, _ in pairs)
    log.note("protein.xlogp: Crippen contributions of %d atoms (sum %.2f), %d of them "
             "aromatic" % (len(pairs), total, aromatic))
