"""protein.xlogp: per-atom Crippen logP contributions and aromaticity from RDKit."""

import os

from .errors import step_failure
from .tools import debian_module

# Rounds of removing bonds perceived across close contacts; each round mends every
# over-valent atom at once, so a few suffice.
MAX_MENDING_ROUNDS = 10


def xlogp_line(serial, name, element, atom_type, contribution):
    """One atom line in the columns seeddesc -xlp reads: serial 11-14, atom type
    39-49, contribution 52-57."""
    return "%10s%4d %-4s%9s%-2s%8s%-11s  %6.3f" % ("", serial, name[:4], "", element[:2], "",
                                                 atom_type[:11], contribution)


def atom_label(atom):
    info = atom.GetPDBResidueInfo()
    if info is None:
        return "atom %d" % (atom.GetIdx() + 1)
    return "%s %s %s%d" % (info.GetName().strip(), info.GetResidueName().strip(),
                           (info.GetChainId().strip() + " ") if info.GetChainId().strip() else "",
                           info.GetResidueNumber())


def stretch(conformer, table, bond):
    """A bond's length over the sum of its atoms' single-bond radii: a bond perceived
    across a close contact is longer than a real one."""
    first, second = bond.GetBeginAtom(), bond.GetEndAtom()
    length = (conformer.GetAtomPosition(first.GetIdx()) -
              conformer.GetAtomPosition(second.GetIdx())).Length()
    return length / (table.GetRb0(first.GetAtomicNum()) +
                     table.GetRb0(second.GetAtomicNum()))


def typed_molecule(log, chem, molecule):
    """The molecule sanitised for the Crippen typing. RDKit perceives bonds from the
    coordinates, so two atoms in close contact (a terminal oxygen placed against a
    side chain, two residues of a crystal contact) may be bonded and leave an atom
    over-valent, which sanitising refuses. Such an atom loses its most stretched
    bond, round after round; what remains unsanitisable is typed as it stands, atom
    by atom. Every atom that needed a fallback is named in the log."""
    # RDKit writes each problem it finds to standard error; the log names them instead.
    blocker = debian_module("rdkit.rdBase").BlockLogs()
    try:
        return mended_molecule(log, chem, molecule)
    finally:
        del blocker


def mended_molecule(log, chem, molecule):
    table = chem.GetPeriodicTable()
    conformer = molecule.GetConformer()
    removed = []
    for _ in range(MAX_MENDING_ROUNDS):
        over = [problem.GetAtomIdx() for problem in chem.DetectChemistryProblems(molecule)
                if problem.GetType() == "AtomValenceException"]
        if not over:
            break
        editable = chem.RWMol(molecule)
        for index in over:
            atom = molecule.GetAtomWithIdx(index)
            bond = max(atom.GetBonds(), key=lambda b: stretch(conformer, table, b))
            if editable.GetBondBetweenAtoms(bond.GetBeginAtomIdx(), bond.GetEndAtomIdx()):
                editable.RemoveBond(bond.GetBeginAtomIdx(), bond.GetEndAtomIdx())
                removed.append("%s - %s (%.2f times a single bond)"
                               % (atom_label(atom), atom_label(bond.GetOtherAtom(atom)),
                                  stretch(conformer, table, bond)))
        molecule = editable.GetMol()
    if removed:
        log.note("hydrophobicity: %d bonds perceived across close contacts were not taken: %s"
                 % (len(removed), "; ".join(removed)))
    problems = chem.DetectChemistryProblems(molecule)
    if not problems:
        chem.SanitizeMol(molecule)
        return molecule
    # Typed without the failing steps: each atom keeps what RDKit could perceive.
    chem.SanitizeMol(molecule, sanitizeOps=chem.SanitizeFlags.SANITIZE_ALL ^
                     chem.SanitizeFlags.SANITIZE_PROPERTIES, catchErrors=True)
    molecule.UpdatePropertyCache(strict=False)
    log.note("hydrophobicity: %d atoms typed without a full sanitisation: %s"
             % (len(problems), "; ".join("%s (%s)" % (atom_label(molecule.GetAtomWithIdx(
                 problem.GetAtomIdx())), problem.Message())
                 if hasattr(problem, "GetAtomIdx") else problem.Message()
                 for problem in problems)))
    return molecule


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
    molecule = typed_molecule(log, chem, molecule)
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
