"""One preparation from the structure to the files seeddesc reads, made in a work
folder and moved into the output folder only when complete."""

import os
import shlex

from ..describe_options import SEEDDESC_OPTIONS
from .confidence import LOW_CONFIDENCE_FILE, residue_confidence, write_low_confidence
from .charges import element_of, read_pdb2pqr_output, round_to_pqr, run_pdb2pqr, write_pdb, write_pqr
from .errors import PrepareError
from .ligand import ligand_centre, take_ligand
from .long_chains import cut_long_chains
from .maps import make_maps
from .mol2 import make_mol2
from .neighbourhood import Neighbourhood
from .records import atom_fields, is_atom_record, read_first_model
from .repair import drop_unknown_residues, modelled_near_ligand, repair
from .selection import protein_for_repair
from .side_by_side import run_side_by_side

OUTPUT_NAMES = ("protein.pqr", "protein.pdb", "protein_smol.dx", "protein_pot.dx", "protein_smol.dx.gz",
                "protein_pot.dx.gz", "protein.mol2", "protein.xlogp", "ligand.pdb", "apbs.in",
                LOW_CONFIDENCE_FILE, "prepare.log")
FAILED_LOG = "prepare-failed.log"


def prepare(args, tools, work, log, times):
    outdir = args.outdir
    with times.step("reading"):
        records = read_first_model(args.protein, lambda structure: cut_long_chains(
            structure, args, args.protein, log))
        if not any(is_atom_record(line) for _, line in records):
            raise PrepareError("no ATOM or HETATM record in %s" % args.protein)
        files = ["protein.pqr", "protein.mol2", "apbs.in"]

        ligand, protein = take_ligand(args, records, work, log)
        centre, near = None, None
        if ligand is not None:
            files.append("ligand.pdb")
            centre = ligand_centre(args.ligand or args.protein, ligand)[0]
            ligand_path = args.ligand or args.protein
            near = Neighbourhood([atom_fields(ligand_path, n, line)["xyz"]
                                  for n, line in ligand])

        kept = os.path.join(work, "kept.pdb")
        protein_for_repair(args, log, protein, near, kept)
    with times.step("repair"):
        repaired = os.path.join(work, "repaired.pdb")
        repair(log, kept, repaired, args.fill_loops)
        summary = modelled_near_ligand(log, kept, repaired, near)
        drop_unknown_residues(log, repaired, near)

    with times.step("charges"):
        log.note("pdb2pqr: AMBER force field, hydrogens added")
        run_pdb2pqr(log, tools, work, near)
        atoms = read_pdb2pqr_output(os.path.join(work, "pdb2pqr.pqr"))
        round_to_pqr(atoms)
        write_pqr(log, atoms, os.path.join(work, "protein.pqr"))
        # The PQR names no chain; seedpockets takes the residues' chains from here.
        write_pdb(atoms, os.path.join(work, "protein.pdb"))
        files.append("protein.pdb")
        log.note("protein.pqr: %d atoms, %d of them hydrogens"
                 % (len(atoms), sum(element_of(atom["name"]) == "H" for atom in atoms)))
        if args.predicted:
            write_low_confidence(log, atoms, residue_confidence(args.protein, records),
                                 args.min_confidence, os.path.join(work, LOW_CONFIDENCE_FILE))
            files.append(LOW_CONFIDENCE_FILE)

    def mol2_step(step_log):
        with times.step("MOL2"):
            make_mol2(args, step_log, tools, work, atoms, near)

    def maps_step(step_log):
        with times.step("maps"):
            return make_maps(args, step_log, tools, work, atoms, centre)

    maps = run_side_by_side(args.jobs, log, [mol2_step, maps_step])[1]
    if args.hydrophobicity:
        files.append("protein.xlogp")
    files += maps

    command = ["seeddesc", "-s", os.path.join(outdir, maps[0]),
               "-d", os.path.join(outdir, maps[1]),
               "-mol2", os.path.join(outdir, "protein.mol2"),
               "-q", os.path.join(outdir, "protein.pqr")]
    if args.hydrophobicity:
        command += ["-xlp", os.path.join(outdir, "protein.xlogp"), "-ar"]
    if centre is not None:
        command += ["-l", os.path.join(outdir, "ligand.pdb")]
    command += list(SEEDDESC_OPTIONS) + ["-o", os.path.join(outdir, "protein")]
    return files, " ".join(shlex.quote(part) for part in command), summary


def install(work, outdir, files):
    """Replace the previous set by the new one; the log comes last."""
    for name in OUTPUT_NAMES + (FAILED_LOG,):
        target = os.path.join(outdir, name)
        if os.path.lexists(target):
            os.remove(target)
    for name in files + ["prepare.log"]:
        os.replace(os.path.join(work, name), os.path.join(outdir, name))
