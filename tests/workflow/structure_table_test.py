"""The workflow's table of structures: the prepare options each row gives and
the rows that are refused, with file and line.

usage: structure_table_test.py WORKFLOW_DIR"""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, sys.argv.pop(1))
from structure_table import (TableError, describe_ligand, is_apo,  # noqa: E402
                             prepare_arguments, read_structures)

HEADER = "name\tpdb\tligand_residue\tchain\tresseq\tligand_file\twhole\tprepared\n"


class TableTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.folder.name, "structures.tsv")

    def tearDown(self):
        self.folder.cleanup()

    def read(self, text):
        with open(self.path, "w", encoding="utf-8") as stream:
            stream.write(text)
        return read_structures(self.path)

    def test_ligand_choices_become_prepare_options(self):
        cases = [
            ("a\tp.pdb\t478\t\t\t\t\t", ["--ligand-residue", "478"]),
            ("a\tp.pdb\t478\t\"\"\t200\t\t\t", ["--ligand-residue", "478", "--chain", "",
                                              "--resseq", "200"]),
            ("a\tp.pdb\tHEM\tB\t-3\t\t\t", ["--ligand-residue", "HEM", "--chain", "B",
                                           "--resseq", "-3"]),
            ("a\tp.pdb\t\t\t\tlig/x.pdb\tno\t",
             ["--ligand", os.path.join(self.folder.name, "lig", "x.pdb")]),
            ("a\t/abs/p.pdb\t\t\t\t\tYes\t", ["--whole"]),
        ]
        for line, expected in cases:
            with self.subTest(line=line):
                row, = self.read(HEADER + line + "\n")
                self.assertEqual(prepare_arguments(row), expected)
                self.assertFalse(is_apo(row))

    def test_apo_rows_are_prepared_whole(self):
        for line in ("a\tp.pdb\tyes\t", "a\tp.pdb\tTrue\t"):
            with self.subTest(line=line):
                row, = self.read("name\tpdb\tapo\tprepared\n" + line + "\n")
                self.assertTrue(is_apo(row))
                self.assertEqual(prepare_arguments(row), ["--whole"])
        row, = self.read("name\tpdb\tapo\tprepared\na\t\tyes\tset\n")
        self.assertTrue(is_apo(row))

    def test_ligand_handed_to_seeddesc(self):
        """None: the ligand.pdb of the set, if there is one; "": the whole surface."""
        cases = [
            ("a\tp.pdb\t478\t\t\t\t\t", None),
            ("a\tp.pdb\t\t\t\tx.pdb\t\t", None),
            ("a\tp.pdb\t\t\t\t\tyes\t", ""),
            ("a\t\t\t\t\t\t\tset", None),
            ("a\t\t\t\t\t\tyes\tset", ""),
            ("a\t\t\t\t\t/l.pdb\tno\tset", "/l.pdb"),
        ]
        for line, expected in cases:
            with self.subTest(line=line):
                row, = self.read(HEADER + line + "\n")
                self.assertEqual(describe_ligand(row), expected)

    def test_paths_are_taken_from_the_table_folder(self):
        rows = self.read("# a comment\n\nprepared\tname\nsets/one\tone\n/abs/two\ttwo\n")
        self.assertEqual([(r["name"], r["prepared"]) for r in rows],
                         [("one", os.path.join(self.folder.name, "sets", "one")),
                          ("two", "/abs/two")])
        row, = self.read("name\tpdb\twhole\nw\t../up.pdb\tyes\n")
        self.assertEqual(row["pdb"], os.path.join(os.path.dirname(self.folder.name), "up.pdb"))

    def test_bad_tables_are_refused_with_file_and_line(self):
        cases = [
            ("", "no header line"),
            ("name\tpdb\n", "no structures below the header"),
            ("name\tpdb\tligand\n", ":1: unknown column 'ligand'"),
            ("pdb\twhole\n", ":1: the header needs a name column"),
            ("name\tname\n", ":1: the header needs a name column and no column twice"),
            ("name\tpdb\twhole\n\n# c\na b\tp.pdb\tyes\n", ":4: name 'a b'"),
            ("name\tpdb\twhole\na\tp.pdb\tyes\tx\n", ":2: 4 cells under a header of 3"),
            ("name\tpdb\twhole\n..\tp.pdb\tyes\n", ":2: name '..': not a folder of its own"),
            ("name\tpdb\twhole\n.\tp.pdb\tyes\n", ":2: name '.': not a folder of its own"),
            ("name\tpdb\twhole\n-j\tp.pdb\tyes\n", ":2: name '-j': a name may not start with '-'"),
            ("name\tpdb\twhole\n%s\tp.pdb\tyes\n" % ("x" * 201),
             ":2: name xxxxxxxxxxxxxxxxxxxx...: longer than 200 characters"),
            ("name\tpdb\twhole\na\tp.pdb\tyes\na\tq.pdb\tyes\n",
             ":3: name a already used on line 2"),
            ("name\tpdb\twhole\na\tp.pdb\tmaybe\n", ":2: whole is 'maybe'"),
            ("name\tpdb\na\tp.pdb\n", ":2: give exactly one of ligand_residue, ligand_file, "
                                      "whole and apo (here: none)"),
            ("name\tpdb\tligand_residue\twhole\na\tp.pdb\t478\tyes\n",
             ":2: give exactly one of ligand_residue, ligand_file, whole and apo "
             "(here: ligand_residue, whole)"),
            ("name\tpdb\twhole\tapo\na\tp.pdb\tyes\tyes\n",
             ":2: give exactly one of ligand_residue, ligand_file, whole and apo "
             "(here: whole, apo)"),
            ("name\tpdb\tapo\na\tp.pdb\tperhaps\n", ":2: apo is 'perhaps'"),
            ("name\tligand_residue\na\t478\n", ":2: neither pdb nor prepared is given"),
            ("name\tpdb\tchain\twhole\na\tp.pdb\tA\tyes\n",
             ":2: chain and resseq go with ligand_residue"),
            ("name\tpdb\tligand_residue\tchain\na\tp.pdb\t478\tAB\n", ":2: chain 'AB'"),
            ("name\tpdb\tligand_residue\tresseq\na\tp.pdb\t478\t2x\n", ":2: resseq '2x'"),
            ("name\tprepared\tpdb\tchain\na\tset\tp.pdb\tA\n",
             ":2: a prepared set takes no pdb, chain"),
            ("name\tprepared\tligand_file\twhole\na\tset\tl.pdb\tyes\n",
             ":2: give at most one of ligand_file, whole and apo (here: ligand_file, whole)"),
            ("name\tprepared\tapo\twhole\na\tset\tyes\tyes\n",
             ":2: give at most one of ligand_file, whole and apo (here: whole, apo)"),
        ]
        for text, message in cases:
            with self.subTest(text=text):
                with self.assertRaises(TableError) as caught:
                    self.read(text)
                self.assertIn(self.path, str(caught.exception))
                self.assertIn(message, str(caught.exception))

    def test_missing_table_is_named(self):
        with self.assertRaises(TableError) as caught:
            read_structures(self.path)
        self.assertIn("cannot read the table of structures " + self.path, str(caught.exception))


if __name__ == "__main__":
    unittest.main()
