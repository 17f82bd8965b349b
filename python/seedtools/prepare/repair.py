"""Repair: PDBFixer completes the kept residues; residues that cannot be completed
or charged are left out, unless they line the pocket."""

import logging
import os

from .errors import PrepareError, step_failure
from .records import describe_residue, is_atom_record, model_atoms
from .residue_names import FORCE_FIELD_RESIDUES
from .tools import debian_module

POCKET_REACH = 8.0            # Angstrom: a residue this near the ligand lines the pocket
MAX_LOOP = 10                 # residues: the longest missing loop --fill-loops builds
MODELLED_REACH = 4.5          # Angstrom: modelled atoms this near the ligand are reported
# PDBFixer shakes the atoms it adds with a Langevin integrator when they clash; its
# random stream is seeded so that one input gives one set of positions.
REPAIR_SEED = 20260101
# OpenMM's multi-threaded platforms sum forces in an order that depends on thread
# timing; the single-threaded reference platform gives the same minimum on every run.
# The minimisation involves the added atoms only, so it stays quick there.
REPAIR_PLATFORM = "Reference"


def residue_label(residue):
    """An OpenMM residue as this script names residues elsewhere."""
    code = residue.insertionCode.strip() if residue.insertionCode else ""
    return "%s chain '%s' %s%s" % (residue.name, residue.chain.id, residue.id, code)


def repair(log, source, target, fill_loops):
    """PDBFixer completes the kept residues: modified residues become their
    standard parents, missing heavy atoms are added, and with fill_loops the
    missing loops of at most MAX_LOOP residues between present ones. What it did
    goes into the log."""
    pdbfixer = debian_module("pdbfixer")
    app = debian_module("openmm.app")
    # OpenMM warns through the root logger about its old module name, which
    # PDBFixer still imports; the warning is no concern of the user's.
    logging.getLogger().setLevel(logging.ERROR)
    os.environ["OPENMM_DEFAULT_PLATFORM"] = REPAIR_PLATFORM
    step = "repair"
    try:
        fixer = pdbfixer.PDBFixer(filename=source)
        fixer.findMissingResidues()
        chains = list(fixer.topology.chains())
        loops = {}
        for (chain_index, position), names in sorted(fixer.missingResidues.items()):
            chain = chains[chain_index]
            residues = list(chain.residues())
            inside = 0 < position < len(residues)
            where = "chain '%s' after %s" % (chain.id, residue_label(residues[position - 1])) \
                if position > 0 else "chain '%s' before its first residue" % chain.id
            if fill_loops and inside and len(names) <= MAX_LOOP:
                loops[(chain_index, position)] = names
                log.note("PDBFixer: builds the missing loop %s (%s)" % (where, " ".join(names)))
            else:
                log.write("PDBFixer: leaves out %d missing residues %s%s"
                          % (len(names), where, "" if inside else " (chain end)"))
        fixer.missingResidues = loops
        fixer.findNonstandardResidues()
        for residue, parent in fixer.nonstandardResidues:
            log.note("PDBFixer: %s replaced by its standard parent %s"
                     % (residue_label(residue), parent))
        fixer.replaceNonstandardResidues()
        fixer.findMissingAtoms()
        for residue, atoms in fixer.missingAtoms.items():
            log.note("PDBFixer: adds to %s the missing atoms %s"
                     % (residue_label(residue), " ".join(atom.name for atom in atoms)))
        for residue, atoms in fixer.missingTerminals.items():
            log.write("PDBFixer: adds to %s the terminal atoms %s"
                      % (residue_label(residue), " ".join(atoms)))
        fixer.addMissingAtoms(seed=REPAIR_SEED)
        with open(target, "w", encoding="utf-8") as handle:
            app.PDBFile.writeFile(fixer.topology, fixer.positions, handle, keepIds=True)
    except Exception as error:  # PDBFixer and OpenMM raise many kinds
        raise step_failure(step, "PDBFixer", source, "%s: %s" % (type(error).__name__, error))
    if not fixer.missingAtoms and not fixer.nonstandardResidues and not loops:
        log.note("PDBFixer: no heavy atom was missing")


def atoms_by_key(path):
    """{(chain, resseq, insertion code, atom name): fields} of a PDB file's atoms."""
    atoms = {}
    for fields in model_atoms(path):
        atoms.setdefault((fields["chain"], fields["resseq"], fields["icode"],
                          fields["name"]), fields)
    return atoms


def modelled_near_ligand(log, source, target, near):
    """Lines naming the atoms the repair added (side chains, loops, the heavy atoms of
    replaced residues) within MODELLED_REACH of the ligand, residue by residue: the
    pocket's walls there are a model, not an observation. Logged, and returned for
    the run's summary."""
    if near is None:
        return []
    given = atoms_by_key(source)
    residues = {}
    for key, fields in atoms_by_key(target).items():
        if key not in given and near.nearest(fields["xyz"], MODELLED_REACH) is not None:
            residues.setdefault(describe_residue(fields), []).append(fields["name"])
    if not residues:
        log.note("no modelled atom within %g A of the ligand" % MODELLED_REACH)
        return []
    lines = ["modelled atoms within %g A of the ligand (%d in %d residues):"
             % (MODELLED_REACH, sum(len(names) for names in residues.values()), len(residues))]
    lines += ["  %s: %s" % (residue, " ".join(names)) for residue, names in residues.items()]
    for line in lines:
        log.note(line)
    return lines


def drop_residue(path, chain, resseq, icode):
    """Removes one residue's records from a PDB file."""
    with open(path, encoding="utf-8") as handle:
        lines = handle.read().splitlines()
    kept = [line for line in lines
            if not (is_atom_record(line) and line[21] == chain and
                    line[22:26].strip() == str(resseq) and line[26] == (icode or " "))]
    with open(path, "w", encoding="utf-8") as handle:
        handle.write("\n".join(kept) + "\n")
    return len(lines) - len(kept)


def residue_distance(path, near, chain, resseq, icode):
    """Distance between one residue of a PDB file and the ligand, None without one."""
    points = [fields["xyz"] for fields in model_atoms(path)
              if (fields["chain"], fields["resseq"], fields["icode"]) ==
              (chain, resseq, icode or " ")]
    return None if near is None or not points else near.distance(points)


def leave_out(log, path, near, label, chain, resseq, icode, why):
    """Leaves a residue out with a warning, unless it lines the pocket."""
    distance = residue_distance(path, near, chain, resseq, icode)
    if distance is not None and distance <= POCKET_REACH:
        raise PrepareError("%s; the residue lines the pocket (%.1f A from the ligand, within "
                           "%g A), so it cannot be left out: complete it in the input"
                           % (why, distance, POCKET_REACH))
    drop_residue(path, chain, resseq, icode)
    log.note("warning: %s is left out: %s%s" % (label, why, "" if distance is None else
                                                 " (%.1f A from the ligand)" % distance))


def drop_unknown_residues(log, path, near):
    """Residues the force field has no entry for cannot be charged: left out."""
    seen = []
    for fields in model_atoms(path):
        key = (fields["chain"], fields["resseq"], fields["icode"], fields["resname"])
        if fields["resname"] not in FORCE_FIELD_RESIDUES and key not in seen:
            seen.append(key)
    for chain, resseq, icode, resname in seen:
        label = "%s chain '%s' %s%s" % (resname, chain, resseq, icode.strip())
        leave_out(log, path, near, label, chain, resseq, icode,
                  "step 'repair' failed: PDBFixer on %s: residue %s is none that the AMBER "
                  "force field of pdb2pqr can charge" % (path, label))
