"""Atom records of the input structures: PDB lines (fixed columns, as seeddesc reads
them), with mmCIF read through gemmi."""

import gzip
import re

from .errors import PrepareError, step_failure
from .tools import debian_module


def is_mmcif(path):
    name = path.lower()
    if name.endswith(".gz"):
        name = name[:-3]
    return name.endswith((".cif", ".mmcif"))


def is_gzipped(path):
    with open(path, "rb") as handle:
        return handle.read(2) == b"\x1f\x8b"


def mmcif_as_pdb_lines(path, cut=None):
    """An mmCIF file as PDB lines (SEQRES and atom records) through gemmi. Where a
    chain's name is longer than one character, cut(structure) keeps the chains the
    run needs and names them anew (without cut, every chain is renamed)."""
    gemmi = debian_module("gemmi")
    try:
        structure = gemmi.read_structure(path)
        structure.setup_entities()
        if any(len(chain.name) > 1 for model in structure for chain in model):
            if cut is None:
                structure.shorten_chain_names()
            else:
                cut(structure)
        seqres = [line for line in structure.make_pdb_headers().splitlines()
                  if line.startswith("SEQRES")]
        return seqres + structure.make_minimal_pdb().splitlines()
    except (RuntimeError, ValueError) as error:
        raise step_failure("reading", "gemmi", path, str(error))


def read_first_model(path, cut=None):
    """(line number, line) of every PDB line up to the second MODEL record; mmCIF
    files come as gemmi writes them in PDB format, line numbers of that text (cut
    as for mmcif_as_pdb_lines)."""
    try:
        if is_mmcif(path):
            lines = mmcif_as_pdb_lines(path, cut)
        elif is_gzipped(path):
            with gzip.open(path, "rt", encoding="utf-8", errors="replace") as handle:
                lines = handle.read().splitlines()
        else:
            with open(path, encoding="utf-8", errors="replace") as handle:
                lines = handle.read().splitlines()
    except OSError as error:
        raise step_failure("reading", "prepare", path, error.strerror or str(error))
    except EOFError as error:
        raise step_failure("reading", "prepare", path, "the gzip stream is truncated (%s)" % error)
    kept, models = [], 0
    for number, line in enumerate(lines, 1):
        if line[:6].strip() == "MODEL":
            models += 1
            if models > 1:
                break
            continue
        kept.append((number, line))
    return kept


def is_atom_record(line):
    return line[:6].strip() in ("ATOM", "HETATM")


def atom_fields(path, number, line):
    """The fixed-column fields of one ATOM/HETATM line; bad coordinates are refused."""
    padded = line.ljust(80)
    try:
        xyz = tuple(float(padded[start:start + 8]) for start in (30, 38, 46))
    except ValueError:
        raise PrepareError("%s:%d: no coordinates in columns 31-54: %r" % (path, number, line))
    seq = padded[22:26].strip()
    return {
        "record": padded[:6].strip(),
        "name": padded[12:16].strip(),
        "altloc": padded[16],
        "resname": padded[17:20].strip(),
        "chain": padded[21],
        "resseq": int(seq) if re.fullmatch(r"-?\d+", seq) else None,
        "icode": padded[26],
        "xyz": xyz,
    }


def model_atoms(path):
    """Fields as atom_fields gives them of every atom of the first model of a PDB
    file that this run wrote (PDBFixer's, or the records it kept), read by gemmi.
    Columns past 72 are left unread: old files hold other text there."""
    gemmi = debian_module("gemmi")
    try:
        structure = gemmi.read_pdb(path, max_line_length=72)
    except (RuntimeError, ValueError) as error:
        raise step_failure("reading", "gemmi", path, str(error))
    atoms = []
    for chain in structure[0] if len(structure) else ():
        for residue in chain:
            for atom in residue:
                atoms.append({
                    "record": "ATOM" if residue.het_flag == "A" else "HETATM",
                    "name": atom.name,
                    "altloc": atom.altloc if atom.altloc != "\0" else " ",
                    "resname": residue.name,
                    "chain": chain.name or " ",
                    "resseq": residue.seqid.num,
                    "icode": residue.seqid.icode,
                    "xyz": (atom.pos.x, atom.pos.y, atom.pos.z),
                })
    return atoms


def kept_by_reader(fields):
    """seeddesc's PDB reader skips alternate locations other than blank and A."""
    return fields["altloc"] in (" ", "A")


def describe_residue(fields):
    return "%s chain '%s' %s%s" % (fields["resname"], fields["chain"],
                                    fields["resseq"], fields["icode"].strip())


def element_of_record(fields, line):
    """Element columns 77-78, or the atom name's letters where they are blank."""
    element = line[76:78].strip().upper() if len(line) >= 78 else ""
    return element or fields["name"].lstrip("0123456789")[:2].upper()


def write_records(path, records):
    with open(path, "w", encoding="utf-8") as handle:
        for _, line in records:
            handle.write(line + "\n")
        handle.write("END\n")
