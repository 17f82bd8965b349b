"""Prepare the inputs of seeddesc from a protein structure (PDB or mmCIF).

Keeps the chains that line the ligand (or those named), drops waters, metal ions and
other hetero groups (listed with their distance to the ligand), repairs missing
heavy atoms with PDBFixer, runs pdb2pqr (AMBER force field, hydrogens added),
one APBS run that writes the accessibility map and the potential map on one
grid of 0.5 A spacing, and Open Babel for the MOL2 of the protein, then prints
the seeddesc command line.

The pocket grid has 97 points per axis centred on the ligand: seeddesc keeps the
surface within 15 A of the ligand centre and describes it within 6 A of each
seed, so 21 A of the 24 A half-width are needed. With --whole the grid covers
the protein's bounding box plus 10 A on each side, with the smallest point
counts APBS accepts.

A residue that neither PDBFixer nor pdb2pqr can complete is left out with a
warning, unless it lies within 8 A of the ligand: then the run fails.

Everything is made in a temporary folder inside OUTDIR. Only a run that
succeeds moves its files into OUTDIR: stale outputs of an earlier run are
removed first and prepare.log is moved last, so a folder with prepare.log
holds one complete set. A failed run changes nothing in OUTDIR but writing
prepare-failed.log.
"""

import argparse
import datetime
import os
import shlex
import shutil
import signal
import sys
import tempfile
import threading

from .confidence import DEFAULT_MIN_CONFIDENCE, LOW_CONFIDENCE_FILE
from .errors import PrepareError
from .log import RunLog
from .maps import COARSE_GRIDS, GRID_SPACING, SMALL_COARSE_POINTS
from .records import is_mmcif
from .repair import MAX_LOOP
from .run import FAILED_LOG, OUTPUT_NAMES, install, prepare
from .selection import LINING_REACH, NEARBY_REACH
from ..version import add_version_option
from .timing import StepTimes
from .tools import debian_module, default_version_cache, find_tools, tool_versions


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        prog="prepare",
        description=__doc__.split("\n\n", 1)[1],
        formatter_class=argparse.RawDescriptionHelpFormatter,
        epilog="Output files in OUTDIR: protein.pqr (no chain column), protein_smol.dx.gz,\n"
               "protein_pot.dx.gz (.dx with --plain-maps), protein.mol2, protein.xlogp (with\n"
               "--hydrophobicity), ligand.pdb (not with --whole), low_confidence.tsv (with\n"
               "--predicted), apbs.in and prepare.log.\n"
               "Needs the Debian packages pdb2pqr, apbs, openbabel, python3-pdbfixer,\n"
               "python3-gemmi (mmCIF input) and python3-rdkit (--hydrophobicity).\n"
               "Exit status: 0 done, 1 failed, 2 bad command line.")
    add_version_option(parser)
    parser.add_argument("protein", metavar="PROTEIN",
                        help="protein structure: PDB (.pdb, .ent) or mmCIF (.cif), "
                             "either of them gzipped (.gz)")
    parser.add_argument("outdir", metavar="OUTDIR", help="output folder (created when missing)")
    choice = parser.add_mutually_exclusive_group(required=True)
    choice.add_argument("--ligand", metavar="LIGAND_PDB",
                        help="the ligand as a PDB file; the grid is centred on it")
    choice.add_argument("--ligand-residue", metavar="RESNAME",
                        help="cut the HETATM records of this residue out of PROTEIN_PDB "
                             "and use them as the ligand")
    choice.add_argument("--whole", action="store_true",
                        help="no ligand: the grid covers the whole protein")
    parser.add_argument("--chain", metavar="X",
                        help="with --ligand-residue: the ligand's chain (\"\" for a blank "
                             "chain); without it any chain matches")
    parser.add_argument("--resseq", metavar="N", type=int,
                        help="with --ligand-residue: the ligand's residue number, when "
                             "the residue occurs more than once")
    parser.add_argument("--chains", metavar="A,B",
                        help="keep only these chains of the protein (default: the chains "
                             "with a heavy atom within %g A of the ligand; all with --whole)"
                             % LINING_REACH)
    parser.add_argument("--nearby-chains", action="store_true",
                        help="keep every chain with an atom within %g A of the ligand "
                             "(crystal neighbours included) instead of the chains that "
                             "line it" % NEARBY_REACH)
    parser.add_argument("--fill-loops", action="store_true",
                        help="let PDBFixer build missing loops of up to %d residues "
                             "between present ones (needs SEQRES records)" % MAX_LOOP)
    parser.add_argument("--hydrophobicity", action="store_true",
                        help="also write protein.xlogp (per-atom Crippen logP contributions "
                             "from RDKit, aromatic atoms typed .ar) for seeddesc -xlp and -ar")
    parser.add_argument("--plain-maps", action="store_true",
                        help="write the maps as plain OpenDX text instead of gzipped")
    parser.add_argument("--spacing", metavar="A", type=float, default=GRID_SPACING,
                        help="grid spacing of the maps in A (default %g, the spacing the "
                             "descriptors are made for; a coarser grid is quicker for a "
                             "first look)" % GRID_SPACING)
    parser.add_argument("--coarse-grid", choices=COARSE_GRIDS, default="full",
                        help="APBS's coarse grid, which gives the fine grid its boundary "
                             "values: full, as many points as the fine grid (APBS's mg-auto; "
                             "default); small, %d points per axis and the fine grid focused "
                             "on it, quicker, the same accessibility map and a potential "
                             "within about 1 %%%% near the pocket" % SMALL_COARSE_POINTS)
    parser.add_argument("--predicted", action="store_true",
                        help="the structure is a predicted model whose B-factor column holds "
                             "each residue's confidence (0 to 100): the residues below "
                             "--min-confidence are listed in %s for seedpockets "
                             "--low-confidence" % LOW_CONFIDENCE_FILE)
    parser.add_argument("--min-confidence", metavar="C", type=float,
                        help="with --predicted (which it implies): the confidence below "
                             "which a residue is listed (default %g)" % DEFAULT_MIN_CONFIDENCE)
    parser.add_argument("-j", "--jobs", metavar="N", type=int, default=1,
                        help="run up to N steps side by side: the MOL2 beside the maps, APBS "
                             "with N threads, the two maps packed at once (default 1)")
    parser.add_argument("--tool-cache", metavar="FILE", default=default_version_cache(),
                        help="where the outside tools' versions are kept between runs, "
                             "asked again when a tool is installed anew (default %(default)s; "
                             "\"\" asks them on every run)")
    args = parser.parse_args(argv)
    if (args.chain is not None or args.resseq is not None) and args.ligand_residue is None:
        parser.error("--chain and --resseq go with --ligand-residue")
    if args.chain is not None and (args.chain != args.chain.strip() or "," in args.chain):
        parser.error("--chain takes a chain name without blanks or commas, not %r" % args.chain)
    if args.jobs < 1:
        parser.error("-j takes a number of 1 or more, not %d" % args.jobs)
    if not 0.1 <= args.spacing <= 2.0:
        parser.error("--spacing must lie between 0.1 and 2 A, not %g" % args.spacing)
    if args.min_confidence is not None:
        args.predicted = True
    elif args.predicted:
        args.min_confidence = DEFAULT_MIN_CONFIDENCE
    if args.chains is not None and args.nearby_chains:
        parser.error("--chains and --nearby-chains exclude each other")
    if args.chains is not None:
        args.chains = [name.strip() for name in args.chains.split(",")]
        if any(not name or any(c.isspace() for c in name) for name in args.chains):
            parser.error("--chains takes chain names separated by commas, not %r"
                         % ",".join(args.chains))
    return args


def check_modules(args):
    """The Debian Python modules this run needs must import before anything is made."""
    debian_module("pdbfixer")
    if is_mmcif(args.protein) or (args.ligand is not None and is_mmcif(args.ligand)):
        debian_module("gemmi")
    if args.hydrophobicity:
        debian_module("rdkit.Chem")


def refuse_inputs_among_outputs(args):
    """A successful run replaces OUTDIR's output files and a failed one writes its log
    there: neither may be an input (the same file, also through a link)."""
    for given in (args.protein, args.ligand):
        if given is None:
            continue
        for name in OUTPUT_NAMES + (FAILED_LOG,):
            target = os.path.join(args.outdir, name)
            if os.path.exists(target) and os.path.samefile(target, given):
                raise PrepareError("the input %s is the output %s; choose another OUTDIR or "
                                   "move the input" % (given, target))


def stop_on_terminate(signum, frame):
    """A batch system cancels a job with SIGTERM: the run then ends as an
    interrupted one, its work folder removed and OUTDIR left as it was but for
    the failure log (a tool that is running is killed on the way out)."""
    raise KeyboardInterrupt


def main(argv):
    """scripts/prepare's run; SIGTERM ends it as an interrupt while it lasts (only
    the main thread may set a handler: elsewhere the signal keeps its own)."""
    if threading.current_thread() is not threading.main_thread():
        return prepare_run(argv)
    previous = signal.signal(signal.SIGTERM, stop_on_terminate)
    try:
        return prepare_run(argv)
    finally:
        signal.signal(signal.SIGTERM, previous)


def prepare_run(argv):
    args = parse_arguments(argv)
    times = StepTimes()
    try:
        if not os.path.isfile(args.protein):
            raise PrepareError("no protein file %s" % args.protein)
        if args.ligand is not None and not os.path.isfile(args.ligand):
            raise PrepareError("no ligand file %s" % args.ligand)
        refuse_inputs_among_outputs(args)
        with times.step("start"):
            tools = find_tools()
            # Importing PDBFixer and OpenMM takes most of a second: part of every run.
            check_modules(args)
        os.makedirs(args.outdir, exist_ok=True)
    except (PrepareError, OSError) as error:
        print("prepare: error: %s" % error, file=sys.stderr)
        return 1

    work = tempfile.mkdtemp(prefix=".prepare-", dir=args.outdir)
    log = RunLog(os.path.join(work, "prepare.log"))
    log.write("scripts/prepare %s" % " ".join(shlex.quote(a) for a in argv))
    log.write("Started %s" % datetime.datetime.now(datetime.timezone.utc)
              .strftime("%Y-%m-%d %H:%M:%S UTC"))
    try:
        with times.step("tool versions"):
            tool_versions(log, tools, work, args.tool_cache)
        files, command, summary = prepare(args, tools, work, log, times)
        log.write("seeddesc command line:\n  " + command)
        summary.append(times.summary())
        log.write(times.summary(processor_per_step=True))
        log.close()
        install(work, args.outdir, files)
    except (PrepareError, OSError, KeyboardInterrupt) as error:
        message = "interrupted" if isinstance(error, KeyboardInterrupt) else str(error)
        log.write(times.summary(processor_per_step=True))
        log.write("FAILED: " + message)
        log.close()
        shutil.copyfile(log.path, os.path.join(args.outdir, FAILED_LOG))
        print("prepare: error: %s" % message, file=sys.stderr)
        print("prepare: OUTDIR is unchanged but for the log %s"
              % os.path.join(args.outdir, FAILED_LOG), file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("prepare: done; files in %s" % args.outdir)
    for line in summary:
        print("prepare: " + line)
    print("seeddesc command line:")
    print("  " + command)
    return 0
