"""mmCIF chains whose names do not fit the PDB format's one character. The chains a
preparation keeps are chosen by their full names before any renaming: shortening
the names of a large complex first merges chains, or leaves names of two
characters that shift the PDB columns."""

from .errors import PrepareError
from .neighbourhood import Neighbourhood
from .records import atom_fields, is_atom_record, kept_by_reader, read_first_model
from .selection import LINING_REACH, NEARBY_REACH

# Upper and lower case letters and digits: the chain names one PDB column can hold.
PDB_CHAIN_NAMES = 62


def quoted(names):
    return ", ".join("'%s'" % name for name in names)


def is_polymer(residue):
    """A residue of a polymer chain (an ATOM record): by its entity where the file
    names one, else by its record."""
    if residue.entity_type.name != "Unknown":
        return residue.entity_type.name == "Polymer"
    return residue.het_flag == "A"


def ligand_points(model, args, path):
    """Positions of the ligand's atoms and its chain's name (None for a ligand file);
    (None, None) without a ligand."""
    if args.whole:
        return None, None
    if args.ligand is not None:
        points = [fields["xyz"] for fields in (atom_fields(args.ligand, number, line)
                                               for number, line in read_first_model(args.ligand)
                                               if is_atom_record(line))
                  if kept_by_reader(fields)]
        return points, None
    found = [(chain.name, residue) for chain in model for residue in chain
             if not is_polymer(residue) and residue.name == args.ligand_residue and
             (args.chain is None or chain.name == args.chain) and
             (args.resseq is None or residue.seqid.num == args.resseq)]
    if len(found) != 1:
        listed = ", ".join("chain '%s' %s" % (name, residue.seqid.str()) for name, residue in found)
        raise PrepareError("residue %s occurs %d times in %s%s; choose one with --chain and "
                           "--resseq" % (args.ligand_residue, len(found), path,
                                         " (%s)" % listed if listed else ""))
    name, residue = found[0]
    return [(atom.pos.x, atom.pos.y, atom.pos.z) for atom in residue], name


def kept_chain_names(model, args, path):
    """Full names of the chains to keep, in the structure's order: those asked for or
    those that line the ligand (any atom near it with --nearby-chains), and the
    ligand's own, which the ligand is cut from; all of them without a ligand."""
    names = []
    for chain in model:
        if chain.name not in names:
            names.append(chain.name)
    if args.chains:
        unknown = [name for name in args.chains if name not in names]
        if unknown:
            raise PrepareError("no chain %s in the structure (its chains: %s)"
                               % (quoted(unknown), quoted(names)))
    points, ligand_chain = ligand_points(model, args, path)
    if args.chains:
        return [name for name in names if name in args.chains or name == ligand_chain]
    if points is None:
        return names
    near = Neighbourhood(points)
    reach = NEARBY_REACH if args.nearby_chains else LINING_REACH
    kept = {ligand_chain}
    for chain in model:
        for residue in chain:
            if not is_polymer(residue):
                continue
            atoms = [(atom.pos.x, atom.pos.y, atom.pos.z) for atom in residue
                     if args.nearby_chains or atom.element.name not in ("H", "D")]
            if near.nearest_of(atoms, reach) is not None:
                kept.add(chain.name)
                break
    return [name for name in names if name in kept]


def cut_long_chains(structure, args, path, log):
    """Keeps the chosen chains of the first model and renames them to one character;
    the names the command line gave (--chain, --chains) follow the renaming."""
    model = structure[0]
    kept = kept_chain_names(model, args, path)
    if len(kept) > PDB_CHAIN_NAMES:
        raise PrepareError("%d chains are kept, more than the %d names of the PDB format's "
                           "chain column; choose fewer with --chains"
                           % (len(kept), PDB_CHAIN_NAMES))
    dropped = [chain.name for chain in model if chain.name not in kept]
    for name in dropped:
        model.remove_chain(name)
    full_names = [chain.name for chain in model]
    structure.shorten_chain_names()
    short = dict(zip(full_names, (chain.name for chain in model)))
    log.note("chains with names longer than one character: %d kept (%s), %d dropped before "
             "renaming; for the PDB format %s" % (
                 len(kept), quoted(kept), len(dropped),
                 ", ".join("'%s' is named '%s'" % (full, short[full]) for full in kept)))
    if args.chains:
        args.chains = [short[name] for name in args.chains]
    if args.chain:
        args.chain = short.get(args.chain, args.chain)
