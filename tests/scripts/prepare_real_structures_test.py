#!/usr/bin/python3
"""scripts/prepare on real structures with the troubles deposited files have, each
prepared with the real pdb2pqr, APBS and Open Babel (maps at 1 A to keep the time
down) and described by seeddesc.

usage: prepare_real_structures_test.py SEEDDESC SOURCE_DIR WORK_DIR
Exit status 77 (skipped) when an outside program or Debian module is missing.
"""

import os
import shlex
import shutil
import subprocess
import sys

SEEDDESC, SOURCE_DIR, WORK = (os.path.abspath(arg) for arg in sys.argv[1:4])
DATA = os.path.join(SOURCE_DIR, "tests", "data", "scripts")
PREPARE = os.path.join(SOURCE_DIR, "scripts", "prepare")


def missing_tools():
    missing = [p for p in ("pdb2pqr", "apbs", "obabel") if shutil.which(p) is None]
    for module in ("pdbfixer", "gemmi", "rdkit"):
        try:
            __import__(module)
        except ImportError:
            missing.append("python3-" + module)
    return missing


def edited_1hpv(path, shift, renamed):
    """1HPV moved by `shift` A, with residue (chain, number) `renamed` called XXX: a
    residue name no force field knows."""
    with open(os.path.join(DATA, "1hpv.pdb")) as handle:
        lines = handle.read().splitlines()
    out = []
    for line in lines:
        if line[:6] in ("ATOM  ", "HETATM"):
            xyz = [float(line[30 + 8 * a:38 + 8 * a]) + shift[a] for a in range(3)]
            line = line[:30] + "".join("%8.3f" % v for v in xyz) + line[54:]
            if (line[21], int(line[22:26])) == renamed:
                line = line[:17] + "XXX" + line[20:]
        out.append(line)
    with open(path, "w") as handle:
        handle.write("\n".join(out) + "\n")
    return path


def atom_lines(path):
    with open(path) as handle:
        return [line for line in handle if line.startswith(("ATOM", "HETATM"))]


# name, input, options, expected exit status, texts the console must show, and
# a check of the output folder (None: the folder must hold only the failure log).
CASES = [
    ("mmCIF gzipped; six residues without their side-chain ends; methanol beside the ligand",
     "4cup.cif.gz", ["--ligand-residue", "ZYB", "--hydrophobicity"], 0,
     ["ligand: residue ZYB chain 'A' 2971 cut out of",
      "PDBFixer: adds to LYS chain 'A' 1863 the missing atoms CG CD CE NZ",
      "PDBFixer: adds to GLU chain 'A' 1927 the missing atoms CD OE1 OE2",
      "dropped other hetero group MOH chain 'A' 2972, 2.4 A from the ligand",
      "dropped 146 waters, the nearest 2.9 A from the ligand",
      "protein.xlogp: Crippen contributions of"],
     "with_xlogp"),
    ("two copies of the ligand, none chosen",
     "7cfn.cif.gz", ["--ligand-residue", "FX0"], 1,
     ["residue FX0 occurs 2 times in", "(chain 'R' 401, chain 'R' 403); choose one with "
      "--chain and --resseq"],
     None),
    ("one copy chosen, one chain of a five-chain complex, side chains missing",
     "7cfn.cif.gz", ["--ligand-residue", "FX0", "--chain", "R", "--resseq", "401",
                     "--chains", "R"], 0,
     ["chains kept (asked for): 'R'; dropped: 'A', 'B', 'G', 'N'",
      "dropped other hetero group FX0 chain 'R' 403, 14.6 A from the ligand",
      "dropped other hetero group CLR chain 'R' 402, 14.8 A from the ligand",
      "PDBFixer: adds to ARG chain 'R' 79 the missing atoms CG CD NE CZ NH1 NH2"],
     "pocket"),
    ("PDB gzipped: a missing loop of six residues inside the chain, built with --fill-loops; "
     "missing chain ends left out; a second ligand",
     "5dpv.pdb.gz", ["--ligand-residue", "5DN", "--fill-loops"], 0,
     ["PDBFixer: builds the missing loop chain 'A' after SER chain 'A' 283 "
      "(SER ARG ARG ALA THR LEU)",
      "dropped other hetero group SKE chain 'A' 402, 14.9 A from the ligand"],
     "filled_loop"),
    ("PDB gzipped: peptide with an amide cap and modified residues, whole surface, plain maps",
     "2n0n_m1.pdb.gz", ["--whole", "--plain-maps"], 0,
     ["terminal caps removed (pdb2pqr's AMBER set gives them no integral charge): "
      "NH2 chain 'A' 12",
      "PDBFixer: AIB chain 'A' 2 replaced by its standard parent ALA",
      "dropped other hetero group PH8 chain 'A' 11"],
     "whole_plain"),
    ("far from the origin (x -700 A, y -300 A); a residue no force field knows, far from "
     "the ligand; APBS focused from the small coarse grid",
     ("far.pdb", (-700.0, -300.0, 150.0), ("A", 41)),
     ["--ligand-residue", "478", "--coarse-grid", "small"], 0,
     ["warning: XXX chain 'A' 41 is left out: step 'repair' failed: PDBFixer on ",
      "residue XXX chain 'A' 41 is none that the AMBER force field of pdb2pqr can charge "
      "(17.1 A from the ligand)"],
     "far"),
    ("a residue no force field knows, lining the pocket",
     ("pocket.pdb", (0.0, 0.0, 0.0), ("A", 25)), ["--ligand-residue", "478"], 1,
     ["residue XXX chain 'A' 25 is none that the AMBER force field of pdb2pqr can charge; "
      "the residue lines the pocket (2.6 A from the ligand, within 8 A), so it cannot be "
      "left out: complete it in the input"],
     None),
]


def seed_count(seed_file):
    with open(seed_file) as handle:
        first = handle.readline()
    return int(first.split(":")[1]) if first.startswith("Printing Seeds :") else 0


def check_outputs(kind, outdir, console, problems):
    """The files of a successful run, then seeddesc on its printed command line."""
    maps = ["protein_smol.dx", "protein_pot.dx"] if kind == "whole_plain" else \
        ["protein_smol.dx.gz", "protein_pot.dx.gz"]
    wanted = ["protein.pqr", "protein.pdb", "protein.mol2", "apbs.in", "prepare.log"] + maps
    wanted += [] if kind == "whole_plain" else ["ligand.pdb"]
    wanted += ["protein.xlogp"] if kind == "with_xlogp" else []
    listed = sorted(name for name in os.listdir(outdir))
    if listed != sorted(wanted):
        problems.append("files %s, expected %s" % (listed, sorted(wanted)))
        return
    pqr = atom_lines(os.path.join(outdir, "protein.pqr"))
    bad = [line for line in pqr if len(line.split()) != 10]
    if bad:
        problems.append("%d PQR lines without ten blank-separated fields, first %r"
                        % (len(bad), bad[0]))
    pdb = atom_lines(os.path.join(outdir, "protein.pdb"))
    if [line[30:54] for line in pdb] != [line[30:54] for line in pqr] or all(line[21] == " " for line in pdb):
        problems.append("protein.pdb does not give protein.pqr's atoms in order, with their chains")
    if kind == "filled_loop":
        numbers = {int(line.split()[4]) for line in pqr}
        built = sorted(n for n in numbers if 284 <= n <= 289)
        if built != list(range(284, 290)):
            problems.append("the PQR holds residues %s of the loop 284-289" % built)
        with open(os.path.join(outdir, "prepare.log")) as handle:
            log = handle.read()
        for end in ("leaves out 3 missing residues chain 'A' before its first residue (chain end)",
                    "leaves out 7 missing residues chain 'A' after LYS chain 'A' 389 (chain end)"):
            if end not in log:
                problems.append("prepare.log does not say %r" % end)
    if kind == "far":
        xs = [float(line[30:38]) for line in pqr]
        if not xs or max(xs) > -650.0:
            problems.append("the PQR is not in the structure's own frame: x up to %s"
                            % (max(xs) if xs else None))
    if kind == "with_xlogp":
        with open(os.path.join(outdir, "protein.xlogp")) as handle:
            rows = [line for line in handle if not line.startswith("#")]
        mol2_atoms = int(open(os.path.join(outdir, "protein.mol2")).read().split("\n")[2].split()[0])
        if len(rows) != mol2_atoms or not any(line[38:49].strip() == "C.ar" for line in rows):
            problems.append("protein.xlogp: %d rows for %d MOL2 atoms" % (len(rows), mol2_atoms))
    command = shlex.split(console.strip().splitlines()[-1])
    command[0] = SEEDDESC
    result = subprocess.run(command, cwd=outdir, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True)
    seed_file = command[command.index("-o") + 1] + ".seed"
    if result.returncode != 0 or not os.path.exists(seed_file):
        problems.append("seeddesc failed (%d): %s" % (result.returncode,
                                                      result.stdout.strip()[-300:]))
    elif seed_count(seed_file) < 1:
        problems.append("seeddesc wrote no seed")
    else:
        print("    seeddesc: %d seeds" % seed_count(seed_file))


def run_case(number, case, outdir=None):
    name, source, options, status, texts, kind = case
    outdir = outdir or os.path.join(WORK, "case%d" % number)
    os.makedirs(outdir)
    if isinstance(source, tuple):
        source = edited_1hpv(os.path.join(WORK, source[0]), source[1], source[2])
    else:
        source = os.path.join(DATA, source)
    keep = os.path.join(outdir, "earlier.txt")
    with open(keep, "w") as handle:
        handle.write("an earlier file\n")
    result = subprocess.run([PREPARE, source, outdir, "--spacing", "1.0"] + options,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    console = result.stdout
    problems = []
    if result.returncode != status:
        problems.append("exit status %d, expected %d" % (result.returncode, status))
    problems += ["no %r on the console" % text for text in texts if text not in console]
    if not os.path.exists(keep):
        problems.append("an earlier file in OUTDIR was removed")
    os.remove(keep)
    if kind is None:
        if sorted(os.listdir(outdir)) != ["prepare-failed.log"]:
            problems.append("a failed run left %s" % sorted(os.listdir(outdir)))
        elif not any("step '" in line or "occurs" in line
                     for line in console.splitlines() if line.startswith("prepare: error")):
            problems.append("the failure does not name its step")
    elif not problems:
        check_outputs(kind, outdir, console, problems)
    print("%s %d: %s" % ("ok" if not problems else "FAIL", number, name))
    for problem in problems:
        print("    " + problem)
    if problems:
        print("    console:\n      " + "\n      ".join(console.strip().splitlines()[-25:]))
    return not problems


def same_outputs_again(number, case):
    """The case run once more gives the same bytes in every output file (the log,
    which holds times, aside): the repair's rebuilt side chains included."""
    again = os.path.join(WORK, "case%d-again" % number)
    if not run_case(number, case, again):
        return False
    first = os.path.join(WORK, "case%d" % number)
    differ = []
    for name in sorted(os.listdir(first)):
        if name != "prepare.log":
            with open(os.path.join(first, name), "rb") as a, \
                    open(os.path.join(again, name), "rb") as b:
                if a.read() != b.read():
                    differ.append(name)
    print("%s %d again: %s" % ("FAIL" if differ else "ok", number,
                               "differs in " + " ".join(differ) if differ else "identical files"))
    return not differ


def main():
    missing = missing_tools()
    if missing:
        print("SKIPPED: not installed: %s" % ", ".join(missing))
        return 77
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    results = [run_case(number, case) for number, case in enumerate(CASES, 1)]
    # The first case rebuilds side chains next to the ligand.
    results.append(results[0] and same_outputs_again(1, CASES[0]))
    passed = sum(results)
    print("%d passed, %d failed" % (passed, len(results) - passed))
    if all(results):
        shutil.rmtree(WORK)
        return 0
    print("outputs kept in %s" % WORK)
    return 1


if __name__ == "__main__":
    sys.exit(main())
