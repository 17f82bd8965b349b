"""The ligand: cut out of the protein file or read from its own, and its centre."""

import os

from .errors import PrepareError
from .residue_names import WATER_NAMES
from .records import (atom_fields, describe_residue, is_atom_record, kept_by_reader,
                      read_first_model, write_records)


def cut_ligand(path, records, resname, chain, resseq):
    """Split the records into (ligand lines, protein lines) for one HETATM residue."""
    instances = []
    for number, line in records:
        if line[:6] != "HETATM":
            continue
        fields = atom_fields(path, number, line)
        if fields["resname"] != resname:
            continue
        if chain is not None and fields["chain"] != (chain or " "):
            continue
        if resseq is not None and fields["resseq"] != resseq:
            continue
        key = (fields["chain"], fields["resseq"], fields["icode"])
        if key not in instances:
            instances.append(key)
    if not instances:
        wanted = resname
        if chain is not None:
            wanted += " in chain '%s'" % (chain or " ")
        if resseq is not None:
            wanted += " numbered %d" % resseq
        others = []
        for number, line in records:
            if line[:6] != "HETATM":
                continue
            fields = atom_fields(path, number, line)
            if fields["resname"] not in WATER_NAMES and describe_residue(fields) not in others:
                others.append(describe_residue(fields))
        raise PrepareError("no HETATM records of residue %s in %s (its HETATM residues "
                           "other than water: %s)"
                           % (wanted, path, ", ".join(others) if others else "none"))
    if len(instances) > 1:
        listed = ", ".join("chain '%s' %s%s" % (c, s, i.strip()) for c, s, i in instances)
        raise PrepareError("residue %s occurs %d times in %s (%s); choose one with --chain "
                           "and --resseq" % (resname, len(instances), path, listed))
    target = instances[0]
    ligand, protein = [], []
    for number, line in records:
        if line[:6] == "HETATM":
            fields = atom_fields(path, number, line)
            if fields["resname"] == resname and \
                    (fields["chain"], fields["resseq"], fields["icode"]) == target:
                ligand.append((number, line))
                continue
        protein.append((number, line))
    return ligand, protein


def ligand_centre(path, records):
    """Mean position of the ligand atoms that seeddesc reads."""
    atoms = [atom_fields(path, number, line) for number, line in records if is_atom_record(line)]
    kept = [fields["xyz"] for fields in atoms if kept_by_reader(fields)]
    if not kept:
        raise PrepareError("no ligand atom in %s (ATOM/HETATM records with a blank or 'A' "
                           "alternate location)" % path)
    return tuple(sum(xyz[axis] for xyz in kept) / len(kept) for axis in range(3)), len(kept)


def take_ligand(args, records, work, log):
    """The ligand's records (written to ligand.pdb) and the records left for the
    protein; no ligand with --whole."""
    if args.whole:
        log.note("whole protein of %s" % args.protein)
        return None, records
    if args.ligand_residue is not None:
        ligand, protein = cut_ligand(args.protein, records, args.ligand_residue,
                                     args.chain, args.resseq)
        source = "residue %s cut out of %s" % (
            describe_residue(atom_fields(args.protein, *ligand[0])), args.protein)
    else:
        ligand = [(number, line) for number, line in read_first_model(args.ligand)
                  if is_atom_record(line)]
        protein = records
        source = args.ligand
    write_records(os.path.join(work, "ligand.pdb"), ligand)
    centre, count = ligand_centre(args.ligand or args.protein, ligand)
    log.note("ligand: %s, %d atoms, centre %.3f %.3f %.3f" % ((source, count) + centre))
    return ligand, protein
