"""The table of structures a workflow run works on.

A TSV file with a header line. Columns (any order; only `name` is required,
an empty cell is an unset value):

  name            unique name of the structure: letters, digits, '.', '_', '-'
  pdb             the protein file handed to scripts/prepare
  ligand_residue  cut this HETATM residue out of the protein file as the ligand
  chain           with ligand_residue: its chain; "" (two quote marks) for a blank chain
  resseq          with ligand_residue: its residue number
  ligand_file     the ligand as a PDB file
  whole           yes: no ligand, the whole surface
  apo             yes: a structure without ligand: prepared whole, its pockets
                  found by seedpockets and each described; the collection
                  names them STRUCTURE:K, K the pocket's rank
  prepared        a folder that already holds a prepared set (protein_smol.dx or
                  .dx.gz, protein.mol2, protein.pqr, optional protein_pot.dx[.gz]
                  and ligand.pdb); no preparation is run

A row has either `pdb` with exactly one of ligand_residue, ligand_file, whole
and apo, or `prepared`; the pocket of a prepared set is the one around its
ligand.pdb, or around ligand_file, or with whole the whole surface.
Relative paths are taken from the table's folder.
Lines that are empty or start with '#' are ignored.
"""

import os
import re

COLUMNS = ("name", "pdb", "ligand_residue", "chain", "resseq", "ligand_file", "whole",
           "apo", "prepared")
NAME_PATTERN = re.compile(r"[A-Za-z0-9._-]+")
# A file name holds at most 255 bytes; the longest file made from a name adds
# its suffix (.status, .seed, ...) to it.
MAX_NAME_LENGTH = 200
BLANK_CHAIN = '""'
YES = ("yes", "true", "1")
NO = ("", "no", "false", "0")


class TableError(Exception):
    """A table that cannot be used, with the file and line named."""


def _path(folder, text):
    return text if os.path.isabs(text) else os.path.normpath(os.path.join(folder, text))


def _row_error(path, line_number, text):
    return TableError("%s:%d: %s" % (path, line_number, text))


def _check_row(row, path, line_number):
    """Refuses a row whose ligand choice is missing, doubled or incomplete."""
    def fail(text):
        raise _row_error(path, line_number, text)

    if not NAME_PATTERN.fullmatch(row["name"]):
        fail("name %r: use letters, digits, '.', '_' and '-' only" % row["name"])
    # The name becomes a folder and file names (results/structures/NAME/NAME.seed)
    # and an argument of the programs.
    if row["name"] in (".", ".."):
        fail("name %r: not a folder of its own (it names the folder itself or the one above)"
             % row["name"])
    if row["name"].startswith("-"):
        fail("name %r: a name may not start with '-', which programs read as an option"
             % row["name"])
    if len(row["name"]) > MAX_NAME_LENGTH:
        fail("name %s...: longer than %d characters, too long for a file name with its suffixes"
             % (row["name"][:20], MAX_NAME_LENGTH))
    whole = row["whole"].lower()
    for column in ("whole", "apo"):
        if row[column].lower() not in YES + NO:
            fail("%s is %r, not yes or no" % (column, row[column]))
    if row["prepared"]:
        others = [c for c in ("pdb", "ligand_residue", "chain", "resseq") if row[c]]
        if others:
            fail("a prepared set takes no %s" % ", ".join(others))
        given = [c for c in ("ligand_file", "whole", "apo") if row[c] and row[c].lower() not in NO]
        if len(given) > 1:
            fail("give at most one of ligand_file, whole and apo (here: %s)" % ", ".join(given))
        return
    if not row["pdb"]:
        fail("neither pdb nor prepared is given")
    choices = [c for c in ("ligand_residue", "ligand_file") if row[c]]
    if whole in YES:
        choices.append("whole")
    if is_apo(row):
        choices.append("apo")
    if len(choices) != 1:
        fail("give exactly one of ligand_residue, ligand_file, whole and apo (here: %s)"
             % (", ".join(choices) or "none"))
    if (row["chain"] or row["resseq"]) and not row["ligand_residue"]:
        fail("chain and resseq go with ligand_residue")
    if row["chain"] and row["chain"] != BLANK_CHAIN and len(row["chain"]) != 1:
        fail("chain %r is not one character (write \"\" for a blank chain)" % row["chain"])
    if row["resseq"] and not re.fullmatch(r"-?[0-9]+", row["resseq"]):
        fail("resseq %r is not a whole number" % row["resseq"])


def read_structures(path):
    """The rows of the table as dictionaries over COLUMNS, in file order."""
    try:
        with open(path, encoding="utf-8") as stream:
            lines = stream.read().splitlines()
    except OSError as error:
        raise TableError("cannot read the table of structures %s: %s" % (path, error.strerror))
    numbered = [(n, line) for n, line in enumerate(lines, 1)
                if line.strip() and not line.startswith("#")]
    if not numbered:
        raise TableError("%s: no header line" % path)
    header_line, header_text = numbered[0]
    header = [cell.strip() for cell in header_text.split("\t")]
    unknown = [c for c in header if c not in COLUMNS]
    if unknown:
        raise _row_error(path, header_line, "unknown column %r (columns: %s)"
                         % (unknown[0], ", ".join(COLUMNS)))
    if "name" not in header or len(set(header)) != len(header):
        raise _row_error(path, header_line, "the header needs a name column and no column twice")
    folder = os.path.dirname(os.path.abspath(path))
    rows, seen = [], {}
    for line_number, text in numbered[1:]:
        cells = [cell.strip() for cell in text.split("\t")]
        if len(cells) > len(header):
            raise _row_error(path, line_number, "%d cells under a header of %d"
                             % (len(cells), len(header)))
        row = dict.fromkeys(COLUMNS, "")
        row.update(zip(header, cells))
        _check_row(row, path, line_number)
        if row["name"] in seen:
            raise _row_error(path, line_number, "name %s already used on line %d"
                             % (row["name"], seen[row["name"]]))
        seen[row["name"]] = line_number
        for column in ("pdb", "ligand_file", "prepared"):
            if row[column]:
                row[column] = _path(folder, row[column])
        rows.append(row)
    if not rows:
        raise TableError("%s: no structures below the header" % path)
    return rows


def is_apo(row):
    """Whether the row's pockets are to be found rather than given by a ligand."""
    return row["apo"].lower() in YES


def describe_ligand(row):
    """The ligand file that seeddesc gets for a row: "" for the whole surface,
    None for the ligand.pdb of the prepared set when it has one."""
    if row["whole"].lower() in YES:
        return ""
    if row["prepared"] and row["ligand_file"]:
        return row["ligand_file"]
    return None


def prepare_arguments(row):
    """The ligand choice of a row as options of scripts/prepare."""
    if row["ligand_file"]:
        return ["--ligand", row["ligand_file"]]
    if row["whole"].lower() in YES or is_apo(row):
        return ["--whole"]
    arguments = ["--ligand-residue", row["ligand_residue"]]
    if row["chain"]:
        arguments += ["--chain", "" if row["chain"] == BLANK_CHAIN else row["chain"]]
    if row["resseq"]:
        arguments += ["--resseq", row["resseq"]]
    return arguments
