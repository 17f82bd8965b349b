"""What of the structure is kept: residues grouped and classified, the chains
chosen, the hetero groups left out listed with their distance to the ligand."""

from .errors import PrepareError
from .records import atom_fields, element_of_record, is_atom_record
from .residue_names import CAP_NAMES, METAL_ELEMENTS, WATER_NAMES
from .tools import debian_module

LINING_REACH = 5.0            # Angstrom: chains with a heavy atom this near line the ligand
NEARBY_REACH = 20.0           # Angstrom: with --nearby-chains, chains with any atom this near
METAL_REACH = 6.0             # Angstrom: a dropped metal ion this near is part of the site


class Group:
    """The atom records of one residue (chain, number, insertion code, name)."""

    def __init__(self, fields):
        self.chain = fields["chain"]
        self.resseq = fields["resseq"]
        self.icode = fields["icode"]
        self.resname = fields["resname"]
        self.records = []
        self.atoms = []
        self.kind = None

    def key(self):
        return (self.chain, self.resseq, self.icode, self.resname)

    def describe(self):
        return "%s chain '%s' %s%s" % (self.resname, self.chain, self.resseq, self.icode.strip())


def residue_groups(path, records):
    """The atom records grouped by residue, in file order."""
    groups, by_key = [], {}
    for number, line in records:
        if not is_atom_record(line):
            continue
        fields = atom_fields(path, number, line)
        key = (fields["chain"], fields["resseq"], fields["icode"], fields["resname"])
        if key not in by_key:
            by_key[key] = Group(fields)
            groups.append(by_key[key])
        by_key[key].records.append((number, line))
        by_key[key].atoms.append(fields)
    return groups


def classify(group, modified):
    """'polymer', 'cap', 'water', 'metal ion' or 'other hetero group'."""
    if group.resname in CAP_NAMES:
        return "cap"
    if group.resname in WATER_NAMES:
        return "water"
    first = group.atoms[0]
    if first["record"] == "ATOM" or group.resname in modified:
        return "polymer"
    if len(group.atoms) == 1 and \
            element_of_record(first, group.records[0][1]) in METAL_ELEMENTS:
        return "metal ion"
    return "other hetero group"


def is_heavy(fields, line):
    return element_of_record(fields, line) not in ("H", "D")


def choose_chains(log, groups, wanted, near, nearby=False):
    """Names of the chains to keep: those asked for, those that line the ligand (or
    with nearby, those with any atom within NEARBY_REACH), or all without a ligand.
    Lining chains leave out crystal neighbours, which make the maps slower and add
    surface the pocket does not have in solution."""
    present = []
    for group in groups:
        if group.kind == "polymer" and group.chain not in present:
            present.append(group.chain)
    if not present:
        raise PrepareError("no protein residue (ATOM records) in the structure")
    if wanted is not None:
        unknown = [name for name in wanted if name not in present]
        if unknown:
            raise PrepareError("no chain %s in the structure (its protein chains: %s)"
                               % (", ".join("'%s'" % c for c in unknown),
                                  ", ".join("'%s'" % c for c in present)))
        kept = [name for name in present if name in wanted]
        reason = "asked for"
    elif near is None:
        kept = present
        reason = "all"
    else:
        reach = NEARBY_REACH if nearby else LINING_REACH
        what = "an atom" if nearby else "a heavy atom"
        kept = []
        for group in groups:
            if group.kind != "polymer" or group.chain in kept:
                continue
            points = [fields["xyz"] for fields, (_, line) in zip(group.atoms, group.records)
                      if nearby or is_heavy(fields, line)]
            if near.nearest_of(points, reach) is not None:
                kept.append(group.chain)
        kept.sort(key=present.index)
        if not kept:
            raise PrepareError("no protein chain has %s within %g A of the ligand%s"
                               % (what, reach, "" if nearby else
                                  " (--nearby-chains takes those within %g A)" % NEARBY_REACH))
        reason = "%s within %g A of the ligand" % (what, reach)
    dropped = [name for name in present if name not in kept]
    log.note("chains kept (%s): %s%s" % (reason, ", ".join("'%s'" % c for c in kept),
                                         "; dropped: " + ", ".join("'%s'" % c for c in dropped)
                                         if dropped else ""))
    return kept


def report_dropped(log, groups, near):
    """Lists the hetero groups left out, with their distance to the ligand; a metal
    ion near the ligand is part of the site and gets a warning."""
    def distance(group):
        return None if near is None else near.distance([a["xyz"] for a in group.atoms])

    waters = []
    for group in groups:
        if group.kind not in ("metal ion", "other hetero group", "water"):
            continue
        d = distance(group)
        if group.kind == "water":
            waters.append(d)
            continue
        where = "" if d is None else ", %.1f A from the ligand" % d
        log.note("dropped %s %s%s" % (group.kind, group.describe(), where))
        if group.kind == "metal ion" and d is not None and d <= METAL_REACH:
            log.note("warning: the dropped metal ion %s lies %.1f A from the ligand: it is "
                     "part of the site, and the maps are made without it"
                     % (group.describe(), d))
    if waters:
        nearest = [d for d in waters if d is not None]
        log.note("dropped %d waters%s" % (len(waters), ", the nearest %.1f A from the ligand"
                                          % min(nearest) if nearest else ""))


def protein_for_repair(args, log, protein, near, path):
    """The residues of the kept chains, caps and hetero groups left out (and listed),
    as PDB text for PDBFixer, SEQRES records of the kept chains included."""
    modified = set(debian_module("pdbfixer.pdbfixer").substitutions)
    groups = residue_groups(args.protein, protein)
    for group in groups:
        group.kind = classify(group, modified)
    chains = choose_chains(log, groups, args.chains if args.chains else None, near,
                           args.nearby_chains)
    caps = [g for g in groups if g.kind == "cap" and g.chain in chains]
    if caps:
        log.note("terminal caps removed (pdb2pqr's AMBER set gives them no integral "
                 "charge): %s" % ", ".join(g.describe() for g in caps))
    report_dropped(log, groups, near)
    lines = [line for _, line in protein
             if line[:6] == "SEQRES" and line[11] in chains]
    previous = None
    for group in groups:
        if group.kind != "polymer" or group.chain not in chains:
            continue
        if previous is not None and previous != group.chain:
            lines.append("TER")
        previous = group.chain
        for _, line in group.records:
            lines.append("ATOM  " + line[6:] if line[:6] == "HETATM" else line)
    lines.append("TER")
    with open(path, "w", encoding="utf-8") as handle:
        handle.write("\n".join(lines) + "\nEND\n")
