#!/usr/bin/python3
"""Pieces of the evaluation set's builder that need no download and no outside tool.

usage: devset_units_test.py PYTHON_DIR
"""

import contextlib
import io
import os
import sys
import tempfile
import unittest

PYTHON_DIR = sys.argv[1]
sys.path.insert(0, PYTHON_DIR)

from seedtools import devset  # noqa: E402


def atom(serial, name, resname, chain, resseq, xyz, record="ATOM  ", altloc=" ", icode=" "):
    return "%s%5d %-4s%s%-3s %s%4d%s   %8.3f%8.3f%8.3f  1.00  0.00           C" % (
        record, serial, name, altloc, resname, chain, resseq, icode, *xyz)


class Table(unittest.TestCase):
    HEADER = "# name\tpackage\tpath\tchain\tsite\tclass\tsplit\n"

    def read(self, text):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "devset.tsv")
            with open(path, "w") as handle:
                handle.write(text)
            return devset.read_table(path), path

    def test_rows_comments_and_refusals(self):
        rows, _ = self.read(self.HEADER + "\n# a comment\n"
                            "a_1\tpkg\tdata/a.pdb\tA\tresidue:NAD:A:1\tnad\tdev\n")
        self.assertEqual(rows, [{"name": "a_1", "package": "pkg", "path": "data/a.pdb",
                                 "chain": "A", "site": "residue:NAD:A:1", "class": "nad",
                                 "split": "dev"}])
        rows, _ = self.read(self.HEADER + "a_1\tpkg\tdata/a.pdb\tA\ts1\ts1\ttest\tP1\n")
        self.assertEqual((rows[0]["split"], rows[0]["protein"]), ("test", "P1"))
        for line, message in (("a\tpkg\tpath\tA\ts1\ts1\n", ":3: 6 columns, expected 8"),
                              ("a\tpkg\tpath\tA\ts1\ts1\tdev\tP1\tx\n", ":3: 9 columns"),
                              ("a\tpkg\tpath\tA\ts1\ts1\tkeep\n", ":3: split 'keep' is neither")):
            with self.subTest(line=line):
                with self.assertRaises(devset.DevsetError) as caught:
                    self.read(self.HEADER + "\n" + line)
                self.assertIn(message, str(caught.exception))


class PocketList(unittest.TestCase):
    """The pockets.tsv a run writes, from pockets already made (nothing is prepared or
    described again, so no package and no real seeddesc are needed)."""

    def pockets_tsv(self, rows):
        with tempfile.TemporaryDirectory() as folder:
            table = os.path.join(folder, "devset.tsv")
            with open(table, "w", encoding="utf-8") as handle:
                handle.write(Table.HEADER + "".join(rows))
            out = os.path.join(folder, "out")
            for row in rows:
                name = row.split("\t")[0]
                os.makedirs(os.path.join(out, name, "prep"))
                for made in ("pocket.seed", os.path.join("prep", "prepare.log")):
                    open(os.path.join(out, name, made), "w").close()
            with contextlib.redirect_stderr(io.StringIO()):
                status = devset.main(["--table", table, "--out", out,
                                      "--seeddesc", sys.executable])
            self.assertEqual(status, 0)
            with open(os.path.join(out, "pockets.tsv"), encoding="utf-8") as handle:
                return [line.split("\t")[1:] for line in handle.read().splitlines()]

    def test_protein_column_only_when_every_row_has_one(self):
        rows = ["a_1\tpkg\ta.pdb\tA\ts1\ts1\tdev\tP1\n",
                "b_1\tpkg\tb.pdb\t-\ts1\ts1\ttest\tP2\n"]
        self.assertEqual(self.pockets_tsv(rows),
                         [["class", "split", "name", "protein"], ["s1", "dev", "a_1", "P1"],
                          ["s1", "test", "b_1", "P2"]])
        self.assertEqual(self.pockets_tsv(rows[:1] + ["b_1\tpkg\tb.pdb\t-\ts1\ts1\ttest\n"]),
                         [["class", "split", "name"], ["s1", "dev", "a_1"],
                          ["s1", "test", "b_1"]])


class Records(unittest.TestCase):
    def test_insertion_codes_numbered_anew_in_order(self):
        records = [atom(1, "N", "GLY", "A", 183, (0, 0, 0)),
                   atom(2, "CA", "GLY", "A", 184, (1, 0, 0), icode="A"),
                   atom(3, "CB", "GLY", "A", 184, (2, 0, 0), icode="A"),
                   atom(4, "N", "ALA", "A", 184, (3, 0, 0)),
                   atom(5, "C1", "NAG", "A", 900, (4, 0, 0), record="HETATM")]
        renumbered = devset.without_insertion_codes(records)
        self.assertEqual([line[22:27] for line in renumbered],
                         ["   1 ", "   2 ", "   2 ", "   3 ", " 900 "])
        plain = [line for line in records if line[26] == " "]
        self.assertEqual(devset.without_insertion_codes(plain), plain)

    def test_ligand_only_in_alternate_locations_keeps_its_first(self):
        records = [atom(1, "CA", "ALA", "A", 1, (0, 0, 0)),
                   atom(2, "P1", "FBP", "A", 353, (1, 0, 0), "HETATM", altloc="E"),
                   atom(3, "P1", "FBP", "A", 353, (1.5, 0, 0), "HETATM", altloc="G")]
        kept = devset.one_ligand_location(records, "FBP")
        self.assertEqual([line[16] for line in kept], [" ", " "])
        self.assertEqual(kept[1][30:38].strip(), "1.000")

    def test_far_structures_move_by_whole_angstroms(self):
        records = [atom(1, "CA", "ALA", "A", 1, (150.25, -20.0, 3.5)),
                   atom(2, "C1", "LIG", "A", 2, (120.4, 10.6, 0.0), "HETATM")]
        moved = devset.near_origin(records, "LIG")
        self.assertEqual([devset.xyz_of(line) for line in moved],
                         [(30.25, -31.0, 3.5), (0.4, -0.4, 0.0)])
        near = [atom(1, "CA", "ALA", "A", 1, (98.0, 0.0, 0.0))]
        self.assertEqual(devset.near_origin(near, "LIG"), near)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
