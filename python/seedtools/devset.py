"""Build the evaluation pockets listed in examples/devset/devset.tsv.

Every structure comes from the test or example data of a Debian package: the
package is fetched with `apt-get download` and unpacked with `dpkg-deb -x` into
the cache folder, the file is cut to the chain the table names, the ligand is
chosen (a HETATM residue, or a pseudo-ligand placed from protein atoms where the
package ships the structure without its ligand), scripts/prepare makes the
inputs and seeddesc describes the pocket. Pockets are made one after the
other: the preparation is heavy and the machine is shared.

A pocket whose seed file exists is left alone, so an interrupted run resumes;
--redescribe runs seeddesc again on kept preparations (after a change of the
descriptors). At the end OUT/pockets.tsv lists every seed file with its class
and split, the input of scripts/evaluate. A structure that fails is reported,
left out of pockets.tsv and named again at the end (exit status 2).
"""

import argparse
import csv
import gzip
import importlib
import math
import os
import random
import shutil
import subprocess
import sys

from .describe_options import SEEDDESC_OPTIONS
from .version import add_version_option

# The repository this module lies in (python/seedtools/ under it).
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_TABLE = os.path.join(ROOT, "examples", "devset", "devset.tsv")
# Residues lining the S1 pocket of chymotrypsin-fold proteases (chymotrypsinogen numbering):
# the floor (189-192), the 214-216 and 226 walls, and the mouth by the oxyanion hole.
S1_FLOOR = (189, 190, 191, 192, 214, 215, 216, 226)
S1_MOUTH = (192, 193, 195, 214, 215, 216)
# A turned copy is moved by up to this much along each axis (Angstrom): enough to put
# every atom on other grid points, small enough to keep the coordinates in PDB columns.
TURN_SHIFT = 15.0
TABLE_COLUMNS = ("name", "package", "path", "chain", "site", "class", "split", "protein")


class DevsetError(Exception):
    """A failure of one pocket, with the message to show."""


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        prog="devset", description=__doc__.split("\n\n", 1)[0],
        epilog="Needs apt-get and dpkg-deb, and what scripts/prepare needs (pdb2pqr, apbs, "
               "openbabel). Exit status: 0 all pockets made, 1 bad use, 2 some pocket failed.")
    add_version_option(parser)
    parser.add_argument("--table", default=DEFAULT_TABLE, help="pocket table (default %(default)s)")
    parser.add_argument("--out", required=True, help="folder of the pockets (one subfolder each)")
    parser.add_argument("--cache", help="folder of the downloaded packages (default OUT/packages)")
    parser.add_argument("--seeddesc", help="the seeddesc program (default build/seeddesc/seeddesc)")
    parser.add_argument("--only", nargs="+", metavar="NAME", help="make only these pockets")
    parser.add_argument("-j", "--jobs", type=int, default=1, metavar="N",
                        help="steps each preparation runs side by side (scripts/prepare -j; "
                             "default %(default)s)")
    parser.add_argument("--redescribe", action="store_true",
                        help="run seeddesc again on every kept preparation")
    args = parser.parse_args(argv)
    if args.jobs < 1:
        parser.error("-j takes a number of 1 or more, not %d" % args.jobs)
    return args


def read_table(path):
    """Rows of the pocket table as dicts; comment lines start with '#'. The last
    column, protein, may be left out (tables written before it was added): such
    rows have no key protein. A turned copy (site turned:NAME) must name a pocket
    of the table that is not itself a copy, and share its class, split and protein:
    it is that pocket again, and the frame figures compare the two."""
    columns = TABLE_COLUMNS
    rows = []
    lines_of = {}
    with open(path, encoding="utf-8", newline="") as handle:
        lines = csv.reader(handle, delimiter="\t", quoting=csv.QUOTE_NONE)
        for cells in lines:
            number = lines.line_num
            if not "".join(cells).strip() or cells[0].startswith("#"):
                continue
            if len(cells) not in (len(columns) - 1, len(columns)):
                raise DevsetError("%s:%d: %d columns, expected %d (%s) or all but the last"
                                  % (path, number, len(cells), len(columns), " ".join(columns)))
            row = dict(zip(columns, cells))
            check_row(row, "%s:%d" % (path, number))
            if row["name"] in lines_of:
                raise DevsetError("%s:%d: name %s already used on line %d"
                                  % (path, number, row["name"], lines_of[row["name"]]))
            lines_of[row["name"]] = number
            rows.append(row)
    by_name = {row["name"]: row for row in rows}
    for row in rows:
        original = turned_original(row)
        if original is None:
            continue
        where = "%s:%d" % (path, lines_of[row["name"]])
        if original not in by_name or turned_original(by_name[original]) is not None:
            raise DevsetError("%s: turned copy of %s, which is no pocket of the table"
                              % (where, original))
        for key in ("class", "split", "protein"):
            if row.get(key) != by_name[original].get(key):
                raise DevsetError("%s: %s %r differs from that of its original %s (%r)"
                                  % (where, key, row.get(key), original,
                                     by_name[original].get(key)))
    return rows


def check_row(row, where):
    if row["split"] not in ("dev", "test"):
        raise DevsetError("%s: split %r is neither dev nor test" % (where, row["split"]))
    if not row["name"] or not all(c.isalnum() or c in "_-." for c in row["name"]) \
            or row["name"].startswith("."):
        raise DevsetError("%s: name %r is not a plain folder name" % (where, row["name"]))
    if not row["class"].strip():
        raise DevsetError("%s: empty class" % where)
    if row["chain"] != "-" and not row["chain"].isalnum():
        raise DevsetError("%s: chain %r is neither - nor chain letters" % (where, row["chain"]))
    site = row["site"]
    known = site in ("s1", "heme", "prepared") or \
        (site.startswith("residue:") and 2 <= len(site.split(":")) <= 4 and
         site.split(":")[1]) or (site.startswith("turned:") and len(site.split(":")) == 2)
    if not known:
        raise DevsetError("%s: unknown site %r" % (where, site))


def turned_original(row):
    """The name of the pocket a turned copy repeats; None for every other row."""
    return row["site"].split(":", 1)[1] if row["site"].startswith("turned:") else None


def run(command, log, cwd=None):
    log.write("$ " + " ".join(command) + "\n")
    log.flush()
    result = subprocess.run(command, cwd=cwd, stdout=log, stderr=subprocess.STDOUT,
                            stdin=subprocess.DEVNULL)
    if result.returncode != 0:
        raise DevsetError("%s failed with exit status %d (see %s)"
                          % (os.path.basename(command[0]), result.returncode, log.name))


def unpacked_package(cache, package, log):
    """Folder holding the unpacked files of a Debian package; downloaded once."""
    target = os.path.join(cache, package)
    if os.path.isdir(target):
        return target
    debs = os.path.join(cache, "debs")
    os.makedirs(debs, exist_ok=True)
    before = set(os.listdir(debs))
    run(["apt-get", "download", package], log, cwd=debs)
    fetched = [name for name in set(os.listdir(debs)) - before if name.endswith(".deb")]
    if len(fetched) != 1:
        raise DevsetError("apt-get download %s left %d new .deb files" % (package, len(fetched)))
    run(["dpkg-deb", "-x", os.path.join(debs, fetched[0]), target + ".part"], log)
    os.rename(target + ".part", target)
    return target


def read_lines(path):
    if path.endswith((".cif", ".cif.gz")):
        # Written as PDB records so that one reader cuts every source alike.
        gemmi = importlib.import_module("gemmi")
        return gemmi.read_structure(path).make_minimal_pdb().splitlines()
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rt", encoding="utf-8", errors="replace") as handle:
        return handle.read().splitlines()


def is_hydrogen(line):
    element = line[76:78].strip()
    if element:
        return element in ("H", "D")
    return line[12:16].strip().lstrip("0123456789")[:1] in ("H", "D")


def first_model_records(lines, chain):
    """Heavy-atom ATOM/HETATM lines of the first model, of the chains whose letters
    `chain` lists (several where a ligand is filed under a chain of its own), or all ('-').
    Hydrogens are left for pdb2pqr to place: some files carry them under names it refuses."""
    kept = []
    for line in lines:
        record = line[:6].strip()
        if record == "ENDMDL":
            break
        if record in ("ATOM", "HETATM") and (chain == "-" or line[21:22] in chain) \
                and not (record == "ATOM" and is_hydrogen(line)):
            kept.append(line)
    return kept


def polymer_residues(records):
    """The residues of the ATOM records, in file order, read by gemmi. Columns past 72
    are left unread: older files hold a segment and line number there, which gemmi
    would take for the element and the charge."""
    gemmi = importlib.import_module("gemmi")
    structure = gemmi.read_pdb_string("\n".join(records), max_line_length=72)
    return [residue for chain in structure[0] for residue in chain
            if residue.het_flag == "A"]


def atom_table(records):
    """{(resseq, atom name): xyz} of the ATOM records, first alternate location only."""
    atoms = {}
    for residue in polymer_residues(records):
        for atom in residue:
            if atom.altloc in ("\0", "A"):
                atoms.setdefault((residue.seqid.num, atom.name),
                                 (atom.pos.x, atom.pos.y, atom.pos.z))
    return atoms


def centroid(points):
    return tuple(sum(p[axis] for p in points) / len(points) for axis in range(3))


def s1_site(records):
    """Pseudo-ligand of the S1 pocket: its floor, its mouth and the catalytic pair."""
    atoms = atom_table(records)
    floor = [atoms[(n, "CA")] for n in S1_FLOOR if (n, "CA") in atoms]
    mouth = [atoms[(n, "CA")] for n in S1_MOUTH if (n, "CA") in atoms]
    serine = atoms.get((195, "OG")) or atoms.get((195, "CB"))
    histidine = atoms.get((57, "NE2"))
    if len(floor) < 5 or len(mouth) < 4 or serine is None or histidine is None:
        raise DevsetError("no S1 pocket in chymotrypsin numbering (residues 57, 189-195, 214-226)")
    return [centroid(floor), centroid(mouth), centroid([serine, histidine])]


def heme_site(records):
    """Pseudo-heme of a cytochrome c: the iron midway between the axial His (of CXXCH)
    and the nearest Met SD, and points in the heme plane towards the two thioether Cys."""
    residues = [(residue.seqid.num, residue.name) for residue in polymer_residues(records)
                if residue.find_atom("CA", "*") is not None]
    names = [name for _, name in residues]
    motif = None
    for i in range(len(names) - 4):
        if names[i] == "CYS" and names[i + 3] == "CYS" and names[i + 4] == "HIS":
            motif = (residues[i][0], residues[i + 3][0], residues[i + 4][0])
            break
    atoms = atom_table(records)
    if motif is None or (motif[2], "NE2") not in atoms:
        raise DevsetError("no CXXCH heme-binding motif")
    his = atoms[(motif[2], "NE2")]
    sulphurs = [xyz for (seq, name), xyz in atoms.items() if name == "SD"
                and any(s == seq and r == "MET" for s, r in residues)]
    if not sulphurs:
        raise DevsetError("no methionine for the sixth heme ligand")
    met = min(sulphurs, key=lambda xyz: math.dist(xyz, his))
    if math.dist(met, his) > 7.0:
        raise DevsetError("no methionine SD within 7 A of the axial histidine")
    iron = centroid([his, met])
    points = [iron]
    for cys in (motif[0], motif[1]):
        sulphur = atoms.get((cys, "SG"))
        if sulphur is None:
            raise DevsetError("no SG atom in Cys %d" % cys)
        half = tuple((s - f) / 2 for s, f in zip(sulphur, iron))
        points.append(tuple(f + h for f, h in zip(iron, half)))
        points.append(tuple(f - h for f, h in zip(iron, half)))
    return points


def without_insertion_codes(records):
    """ATOM residues numbered anew in order where any has an insertion code (chymotrypsin
    numbering has many): pdb2pqr takes residues that share a number for one."""
    if all(line[26] == " " for line in records if line.startswith("ATOM")):
        return records
    renumbered, number, previous = [], 0, None
    for line in records:
        if line.startswith("ATOM"):
            key = (line[21], line[22:27])
            if key != previous:
                number, previous = number + 1, key
            line = "%s%4d %s" % (line[:22], number, line[27:])
        renumbered.append(line)
    return renumbered


def one_ligand_location(records, resname):
    """A ligand given only in alternate locations (FBP on a two-fold axis: E and G)
    keeps its first one, relabelled blank; prepare and seeddesc read blank and A."""
    ligand = [line for line in records if line.startswith("HETATM") and
              line[17:20].strip() == resname]
    locations = [line[16] for line in ligand]
    if not ligand or " " in locations or "A" in locations:
        return records
    first = locations[0]
    return [line[:16] + " " + line[17:] if line in ligand and line[16] == first else line
            for line in records if line not in ligand or line[16] == first]


def xyz_of(line):
    return tuple(float(line[c:c + 8]) for c in (30, 38, 46))


def near_origin(records, resname):
    """The structure moved by whole Angstroms to put the ligand at the origin where an
    atom lies 100 A or more from it on some axis: prepare's blank-separated PQR columns
    have no room for such coordinates. Elsewhere the records are left as they are."""
    if all(abs(value) < 99.0 for line in records for value in xyz_of(line)):
        return records
    ligand = [xyz_of(line) for line in records
              if line.startswith("HETATM") and line[17:20].strip() == resname]
    if not ligand:
        return records
    shift = [round(value) for value in centroid(ligand)]
    return ["%s%8.3f%8.3f%8.3f%s" % ((line[:30],) +
                                     tuple(v - d for v, d in zip(xyz_of(line), shift)) +
                                     (line[54:],)) for line in records]


def turn_of(name):
    """A rotation matrix, uniform over all turns, and a shift, drawn from a generator
    seeded by the copy's name: the same copy on every run and every machine."""
    generator = random.Random("turned:" + name)
    while True:
        q = [generator.gauss(0.0, 1.0) for _ in range(4)]
        norm = math.sqrt(sum(v * v for v in q))
        if norm > 1e-6:
            break
    w, x, y, z = (v / norm for v in q)
    matrix = ((1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)),
              (2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)),
              (2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)))
    shift = tuple(generator.uniform(-TURN_SHIFT, TURN_SHIFT) for _ in range(3))
    return matrix, shift


def turned_records(records, matrix, shift):
    """The records turned about their centroid and moved: a turn about the origin
    could carry atoms far from it, out of the PDB columns."""
    centre = centroid([xyz_of(line) for line in records])
    turned = []
    for line in records:
        offset = [v - c for v, c in zip(xyz_of(line), centre)]
        xyz = [sum(matrix[r][k] * offset[k] for k in range(3)) + centre[r] + shift[r]
               for r in range(3)]
        turned.append("%s%8.3f%8.3f%8.3f%s" % ((line[:30],) + tuple(xyz) + (line[54:],)))
    return turned


def pseudo_ligand_lines(points):
    return ["HETATM%5d  C%-2d PSL X 999    %8.3f%8.3f%8.3f  1.00  0.00           C"
            % (i + 1, i + 1, x, y, z) for i, (x, y, z) in enumerate(points)]


def write_pdb(path, lines):
    with open(path, "w", encoding="utf-8") as handle:
        handle.write("\n".join(lines) + "\nEND\n")


def prepare_pocket(row, source, work, log, jobs, turn=None):
    """Run scripts/prepare for one row; returns the preparation folder. With a turn
    (matrix, shift) the structure is turned and moved before anything is placed."""
    records = first_model_records(read_lines(source), row["chain"])
    if not records:
        raise DevsetError("no atoms of chain %s in %s" % (row["chain"], source))
    if turn is not None:
        records = turned_records(records, *turn)
    protein = os.path.join(work, "source.pdb")
    site = row["site"]
    command = [os.path.join(ROOT, "scripts", "prepare"), protein, os.path.join(work, "prep"),
               "-j", str(jobs)]
    if site.startswith("residue:"):
        fields = site.split(":")[1:]
        # Other HETATM residues are left out: pdb2pqr drops most of them anyway, and
        # takes a capping group such as ACE for an incomplete residue of wrong charge.
        kept = [line for line in records
                if line.startswith("ATOM") or line[17:20].strip() == fields[0]]
        kept = one_ligand_location(kept, fields[0])
        write_pdb(protein, without_insertion_codes(near_origin(kept, fields[0])))
        command += ["--ligand-residue", fields[0]]
        if len(fields) > 1:
            command += ["--chain", fields[1]]
        if len(fields) > 2:
            command += ["--resseq", fields[2]]
    elif site in ("s1", "heme"):
        protein_records = [line for line in records if line.startswith("ATOM")]
        points = s1_site(protein_records) if site == "s1" else heme_site(protein_records)
        write_pdb(protein, without_insertion_codes(protein_records))
        ligand = os.path.join(work, "site.pdb")
        write_pdb(ligand, pseudo_ligand_lines(points))
        command += ["--ligand", ligand]
    else:
        raise DevsetError("unknown site %r" % site)
    run(command, log)
    return os.path.join(work, "prep")


def unpack_map(source, target):
    with gzip.open(source, "rb") as packed, open(target + ".part", "wb") as plain:
        shutil.copyfileobj(packed, plain)
    os.rename(target + ".part", target)


def prepared_inputs(row, work):
    """Inputs of seeddesc for a row: a repository input set, or the preparation."""
    if row["site"] == "prepared":
        folder = os.path.join(ROOT, row["path"])
        maps = {}
        for kind in ("smol", "pot"):
            plain = os.path.join(work, "protein_%s.dx" % kind)
            if not os.path.exists(plain):
                unpack_map(os.path.join(folder, "protein_%s.dx.gz" % kind), plain)
            maps[kind] = plain
        return folder, maps
    prep = os.path.join(work, "prep")
    return prep, {kind: prepared_map(prep, kind) for kind in ("smol", "pot")}


def prepared_map(prep, kind):
    """A map written by scripts/prepare: gzipped unless it was asked for plain maps."""
    plain = os.path.join(prep, "protein_%s.dx" % kind)
    return plain if os.path.exists(plain) else plain + ".gz"


def describe(seeddesc, row, work, log):
    folder, maps = prepared_inputs(row, work)
    command = [seeddesc, "-s", maps["smol"], "-d", maps["pot"],
               "-mol2", os.path.join(folder, "protein.mol2"),
               "-q", os.path.join(folder, "protein.pqr"),
               "-l", os.path.join(folder, "ligand.pdb")] + list(SEEDDESC_OPTIONS) + \
              ["-o", os.path.join(work, "pocket")]
    run(command, log)


def make_pocket(args, seeddesc, cache, row, by_name):
    work = os.path.join(args.out, row["name"])
    turn = None
    original = turned_original(row)
    if original is not None:
        turn = turn_of(row["name"])
        row = dict(by_name[original], name=row["name"])
        if row["site"] == "prepared":
            raise DevsetError("an input set of the repository is not prepared here, so "
                              "it cannot be turned")
    os.makedirs(work, exist_ok=True)
    seed = os.path.join(work, "pocket.seed")
    with open(os.path.join(work, "devset.log"), "a", encoding="utf-8") as log:
        prepared = row["site"] == "prepared" or \
            os.path.exists(os.path.join(work, "prep", "prepare.log"))
        if not prepared:
            source = os.path.join(unpacked_package(cache, row["package"], log), row["path"])
            if not os.path.isfile(source):
                raise DevsetError("package %s has no file %s" % (row["package"], row["path"]))
            prepare_pocket(row, source, work, log, args.jobs, turn)
        if args.redescribe or not os.path.exists(seed):
            describe(seeddesc, row, work, log)
    return seed


def main(argv):
    args = parse_arguments(argv)
    seeddesc = args.seeddesc or os.path.join(ROOT, "build", "seeddesc", "seeddesc")
    if not os.access(seeddesc, os.X_OK):
        print("devset: no seeddesc program at %s (build first or give --seeddesc)" % seeddesc,
              file=sys.stderr)
        return 1
    seeddesc = os.path.abspath(seeddesc)
    cache = os.path.abspath(args.cache or os.path.join(args.out, "packages"))
    try:
        rows = read_table(args.table)
    except (OSError, DevsetError) as error:
        print("devset: %s" % error, file=sys.stderr)
        return 1
    if args.only:
        unknown = set(args.only) - {row["name"] for row in rows}
        if unknown:
            print("devset: not in the table: %s" % " ".join(sorted(unknown)), file=sys.stderr)
            return 1
    chosen = [row for row in rows if not args.only or row["name"] in args.only]
    by_name = {row["name"]: row for row in rows}
    os.makedirs(args.out, exist_ok=True)
    failed = []
    for number, row in enumerate(chosen, 1):
        print("devset: [%d/%d] %s" % (number, len(chosen), row["name"]), file=sys.stderr,
              flush=True)
        try:
            make_pocket(args, seeddesc, cache, row, by_name)
        except (OSError, DevsetError) as error:
            print("devset: %s failed: %s" % (row["name"], error), file=sys.stderr, flush=True)
            failed.append(row["name"])
    # Every pocket of the table made so far, also by earlier runs.
    # The protein column only where every row names one: evaluate takes a partial
    # column for an error rather than guess which pairs are of different proteins.
    # The original column only where the table has turned copies, for evaluate's
    # frame figures; '-' marks a pocket that is no copy.
    proteins = all("protein" in row for row in rows)
    originals = any(turned_original(row) is not None for row in rows)
    with open(os.path.join(args.out, "pockets.tsv"), "w", encoding="utf-8") as table:
        table.write("seed\tclass\tsplit\tname%s%s\n" % ("\tprotein" if proteins else "",
                                                      "\toriginal" if originals else ""))
        made = {row["name"] for row in rows if row["name"] not in failed and
                os.path.exists(os.path.join(args.out, row["name"], "pocket.seed"))}
        for row in rows:
            seed = os.path.abspath(os.path.join(args.out, row["name"], "pocket.seed"))
            # A copy without its original has nothing to be measured against.
            if row["name"] in made and turned_original(row) in made | {None}:
                table.write("%s\t%s\t%s\t%s%s%s\n"
                            % (seed, row["class"], row["split"], row["name"],
                               "\t" + row["protein"] if proteins else "",
                               "\t" + (turned_original(row) or "-") if originals else ""))
    if failed:
        print("devset: failed: %s" % " ".join(failed), file=sys.stderr)
        return 2
    return 0
