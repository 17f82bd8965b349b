"""protein.mol2: Open Babel's typing of the PQR atoms, checked atom by atom against
the PQR and given its charges."""

import math
import os

from .charges import coordinate_text, element_of, name_columns
from .errors import PrepareError
from .hydrophobicity import write_xlogp
from .tools import run_tool

POSITION_TOLERANCE = 1e-4     # Angstrom, per axis, MOL2 atom against PQR atom
XLOGP_REACH = 25.0            # Angstrom: atoms kept in MOL2 and xlogp beyond 9999 atoms
XLOGP_MAX_ATOMS = 9999        # the serial column of the xlogp layout has four digits


def write_babel_pdb(atoms, path):
    """Fixed-column PDB of the PQR atoms, with element columns, for Open Babel."""
    with open(path, "w", encoding="utf-8") as handle:
        for serial, atom in enumerate(atoms, 1):
            x, y, z = atom["xyz"]
            handle.write("%-6s%5d %s %-3s %s%4d%s   %s%s%s%6.2f%6.2f          %2s\n" % (
                atom["record"], serial, name_columns(atom["name"]), atom["resname"],
                atom["chain"], atom["resseq"], atom["icode"],
                *(coordinate_text(v, 9)[1:] for v in (x, y, z)), 1.0, 0.0,
                element_of(atom["name"])))
        handle.write("END\n")


def position_index(atoms):
    """Atoms by 1 A cell of their position."""
    cells = {}
    for index, atom in enumerate(atoms):
        key = tuple(math.floor(v) for v in atom["xyz"])
        cells.setdefault(key, []).append(index)
    return cells


def find_atom(cells, atoms, xyz):
    """First atom (in file order) within the tolerance on every axis, or None."""
    best = None
    base = [math.floor(v) for v in xyz]
    for dx in (-1, 0, 1):
        for dy in (-1, 0, 1):
            for dz in (-1, 0, 1):
                for index in cells.get((base[0] + dx, base[1] + dy, base[2] + dz), ()):
                    if all(abs(a - b) < POSITION_TOLERANCE
                           for a, b in zip(atoms[index]["xyz"], xyz)):
                        if best is None or index < best:
                            best = index
    return best


def check_mol2(log, path, atoms):
    """Every MOL2 atom must lie on a PQR atom; the MOL2 then takes the PQR charges.
    Returns (MOL2 serial, index of its atom, Sybyl type) of every MOL2 atom."""
    with open(path, encoding="utf-8") as handle:
        lines = handle.read().splitlines()
    try:
        start = lines.index("@<TRIPOS>ATOM") + 1
    except ValueError:
        raise PrepareError("Open Babel wrote no atom section to %s" % path)
    cells = position_index(atoms)
    matched, same_index, unmatched, pairs = 0, 0, [], []
    end = start
    while end < len(lines) and not lines[end].startswith("@<TRIPOS>"):
        line = lines[end]
        tokens = line.split()
        if len(tokens) < 9:
            raise PrepareError("%s:%d: short MOL2 atom line: %r" % (path, end + 1, line))
        xyz = tuple(float(tokens[k]) for k in (2, 3, 4))
        index = find_atom(cells, atoms, xyz)
        if index is None:
            unmatched.append("%s %s at %s" % (tokens[0], tokens[1], " ".join(tokens[2:5])))
        else:
            matched += 1
            pairs.append((int(tokens[0]), index, tokens[5]))
            same_index += index == end - start
            charge = "%.4f" % atoms[index]["charge"]
            head = line[:line.rstrip().rfind(" ") + 1].rstrip()
            width = len(line.rstrip()) - len(head)
            lines[end] = head + charge.rjust(max(width, len(charge) + 1))
        end += 1
    count = end - start
    log.note("MOL2 check: %d of %d MOL2 atoms lie on a PQR atom within %g A "
             "(%d at the same position in the file); Open Babel was given %d atoms"
             % (matched, count, POSITION_TOLERANCE, same_index, len(atoms)))
    if unmatched:
        raise PrepareError("MOL2 check failed: %d MOL2 atoms have no PQR atom within %g A, "
                           "first: %s" % (len(unmatched), POSITION_TOLERANCE, unmatched[0]))
    if count != len(atoms):
        raise PrepareError("MOL2 check failed: Open Babel wrote %d atoms for the %d of the PQR"
                           % (count, len(atoms)))
    header = lines.index("@<TRIPOS>MOLECULE")
    if header + 4 < start:
        lines[header + 1] = "protein"
        lines[header + 4] = "USER_CHARGES"
    with open(path, "w", encoding="utf-8") as handle:
        handle.write("\n".join(lines) + "\n")
    return pairs


def atoms_near(atoms, near, reach):
    return [atom for atom in atoms if near.nearest(atom["xyz"], reach) is not None]


def make_mol2(args, log, tools, work, atoms, near):
    """protein.mol2 from the PQR atoms (those within XLOGP_REACH of the ligand when
    the molecule is too large for the xlogp serials), and protein.xlogp."""
    chosen = atoms
    if args.hydrophobicity and len(atoms) > XLOGP_MAX_ATOMS:
        if near is None:
            raise PrepareError("the protein has %d atoms and protein.xlogp holds at most %d "
                               "(four-digit serials); --hydrophobicity needs a ligand, or "
                               "fewer chains (--chains), for a larger molecule"
                               % (len(atoms), XLOGP_MAX_ATOMS))
        chosen = atoms_near(atoms, near, XLOGP_REACH)
        log.note("protein.mol2 and protein.xlogp hold the %d atoms within %g A of the ligand: "
                 "the %d atoms of the protein exceed the %d serials of the xlogp layout"
                 % (len(chosen), XLOGP_REACH, len(atoms), XLOGP_MAX_ATOMS))
        if len(chosen) > XLOGP_MAX_ATOMS:
            raise PrepareError("%d atoms lie within %g A of the ligand, more than the %d "
                               "serials of protein.xlogp" % (len(chosen), XLOGP_REACH,
                                                             XLOGP_MAX_ATOMS))
    log.note("Open Babel: MOL2 from the PQR coordinates")
    babel_pdb = os.path.join(work, "babel_input.pdb")
    write_babel_pdb(chosen, babel_pdb)
    run_tool(log, [tools["obabel"], "-ipdb", "babel_input.pdb", "-omol2", "-O", "protein.mol2"],
             work, "MOL2", "Open Babel", babel_pdb)
    pairs = check_mol2(log, os.path.join(work, "protein.mol2"), chosen)
    if args.hydrophobicity:
        write_xlogp(log, work, babel_pdb, pairs, chosen)
