"""Charges and radii: pdb2pqr with the AMBER force field, and the PQR file the
descriptors read."""

import os
import re

from .errors import PrepareError, step_failure
from .records import atom_fields, describe_residue, is_atom_record
from .repair import leave_out
from .tools import run_tool, tool_reason

MAX_RESIDUE_DROPS = 20        # pdb2pqr reruns after leaving out a residue it cannot build


def run_pdb2pqr(log, tools, work, near):
    """pdb2pqr on the repaired protein. A residue it cannot rebuild is left out
    and pdb2pqr runs again, unless the residue lines the pocket."""
    source = os.path.join(work, "repaired.pdb")
    for _ in range(MAX_RESIDUE_DROPS + 1):
        status, output = run_tool(log, [tools["pdb2pqr"], "--ff=AMBER", "--keep-chain",
                                        "--drop-water", "repaired.pdb", "pdb2pqr.pqr"],
                                  work, "charges and radii", "pdb2pqr", source, check=False)
        if status == 0:
            return
        reason = tool_reason(output, status)
        failure = str(step_failure("charges and radii", "pdb2pqr", source, reason))
        found = re.search(r"reconstruct or cap residue (\S+) (\S) (-?\d+)(\S?) in", reason)
        if found is None:
            raise PrepareError(failure)
        name, chain, resseq, icode = found.groups()
        leave_out(log, source, near, "%s chain '%s' %s%s" % (name, chain, resseq, icode),
                  chain, int(resseq), icode or " ", failure)
    raise PrepareError("step 'charges and radii' failed: pdb2pqr on %s: still failing after "
                       "%d residues were left out" % (source, MAX_RESIDUE_DROPS))


def read_pdb2pqr_output(path):
    """Atoms of a pdb2pqr PQR file (fixed columns, chain kept)."""
    atoms = []
    with open(path, encoding="utf-8") as handle:
        for number, line in enumerate(handle, 1):
            line = line.rstrip("\n")
            if not is_atom_record(line):
                continue
            fields = atom_fields(path, number, line)
            try:
                fields["charge"] = float(line[54:62])
                fields["radius"] = float(line[62:69])
            except ValueError:
                raise PrepareError("%s:%d: no charge and radius in columns 55-69: %r"
                                   % (path, number, line))
            fields["line"] = line
            atoms.append(fields)
    if not atoms:
        raise PrepareError("pdb2pqr wrote no atom to %s: the protein holds no residue "
                           "of the force field" % path)
    return atoms


def name_columns(name):
    """Columns 13-16: a four-letter atom name fills them, a shorter one starts in 14."""
    return name.ljust(4) if len(name) == 4 else " " + name.ljust(3)


def coordinate_text(value, width):
    """The value with as many of three decimals as leave at least one blank in front
    of it in a field of this width; a coordinate far from the origin loses decimals
    rather than its separating blank."""
    for decimals in (3, 2, 1, 0):
        text = "%.*f" % (decimals, value)
        if len(text) < width:
            return text.rjust(width)
    raise PrepareError("coordinate %.3f does not fit a PQR column of %d characters"
                       % (value, width))


def round_to_pqr(atoms):
    """Coordinates as protein.pqr will hold them, so that the MOL2 made from them
    matches the PQR to the last digit."""
    for atom in atoms:
        atom["xyz"] = tuple(float(coordinate_text(v, 8)) for v in atom["xyz"])


def pqr_line(serial, atom):
    """One PQR record whose fields stay apart both for a fixed-column reader and for a
    blank-separated one: no chain column, no insertion code, no field filling its width."""
    if serial > 99999 or (atom["record"] == "HETATM" and serial > 9999) or \
            atom["resseq"] is None or not -999 <= atom["resseq"] <= 9999:
        raise PrepareError("atom %d (%s %s) does not fit the PQR columns"
                           % (serial, atom["name"], describe_residue(atom)))
    return "%-6s%5d %s %-3s  %4d    %s%s%s%8.4f%7.4f" % (
        atom["record"], serial, name_columns(atom["name"]), atom["resname"], atom["resseq"],
        *(coordinate_text(v, 8) for v in atom["xyz"]), atom["charge"], atom["radius"])


def pdb_line(serial, atom):
    """The atom of the PQR record of the same serial as a fixed-column PDB record,
    with what the PQR leaves out: its chain and insertion code. The coordinates are
    the PQR's own text, so that a reader can match the two files atom by atom."""
    return "%-6s%5d %s %-3s %s%4d%s   %s%s%s  1.00  0.00" % (
        atom["record"], serial, name_columns(atom["name"]), atom["resname"], atom["chain"], atom["resseq"],
        atom["icode"], *(coordinate_text(v, 8) for v in atom["xyz"]))


def write_pdb(atoms, path):
    """protein.pdb: the atoms of protein.pqr in its order, with their chains."""
    with open(path, "w", encoding="utf-8") as handle:
        for serial, atom in enumerate(atoms, 1):
            handle.write(pdb_line(serial, atom) + "\n")
        handle.write("END\n")


def write_pqr(log, atoms, path):
    with open(path, "w", encoding="utf-8") as handle:
        for serial, atom in enumerate(atoms, 1):
            handle.write(pqr_line(serial, atom) + "\n")
        handle.write("END\n")
    with_code = {describe_residue(atom) for atom in atoms if atom["icode"] != " "}
    if with_code:
        log.note("%d residues carry insertion codes, which protein.pqr leaves out: %s"
                 % (len(with_code), ", ".join(sorted(with_code))))


def element_of(atom_name):
    """Element of a force-field atom name: its first letter after leading digits."""
    letters = atom_name.lstrip("0123456789")
    return letters[0].upper() if letters else "X"
