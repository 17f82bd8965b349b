"""Per-residue confidence of a predicted model: the B-factor column of its
records, and the residues below a threshold, named as protein.pqr names them,
for seedpockets --low-confidence."""

import csv

from .records import atom_fields, is_atom_record

DEFAULT_MIN_CONFIDENCE = 70.0
LOW_CONFIDENCE_FILE = "low_confidence.tsv"


def residue_confidence(path, records):
    """{(chain, resseq, icode): confidence}: the B-factor of each residue's first
    atom (a predicted model gives all atoms of a residue the same value)."""
    confidence = {}
    for number, line in records:
        if not is_atom_record(line):
            continue
        fields = atom_fields(path, number, line)
        key = (fields["chain"], fields["resseq"], fields["icode"])
        if key in confidence:
            continue
        try:
            confidence[key] = float(line[60:66])
        except ValueError:
            confidence[key] = None
    return confidence


def write_low_confidence(log, atoms, confidence, threshold, path):
    """Writes the residues of the prepared protein (pdb2pqr's atoms, in their order)
    whose confidence lies below the threshold; returns how many there are.
    A residue whose confidence cannot be read is listed as low: nothing vouches
    for it."""
    seen, low = set(), []
    for atom in atoms:
        key = (atom["chain"], atom["resseq"], atom["icode"])
        if key in seen:
            continue
        seen.add(key)
        value = confidence.get(key)
        if value is None or value < threshold:
            low.append((atom["chain"], atom["resseq"], atom["resname"], value))
    with open(path, "w", encoding="utf-8", newline="") as handle:
        handle.write("# residues of predicted-model confidence below %g (B-factor column), "
                     "numbered as protein.pqr\n" % threshold)
        table = csv.writer(handle, delimiter="\t", lineterminator="\n")
        table.writerow(("chain", "resSeq", "resName", "confidence"))
        for chain, resseq, resname, value in low:
            table.writerow((chain.strip(), resseq, resname,
                            "-" if value is None else "%.2f" % value))
    log.note("%s: %d of %d residues below confidence %g"
             % (LOW_CONFIDENCE_FILE, len(low), len(seen), threshold))
    return len(low)
