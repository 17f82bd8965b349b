#!/usr/bin/python3
"""Pieces of the evaluation set's builder that need no download and no outside tool.

usage: devset_units_test.py PYTHON_DIR
"""

import contextlib
import io
import math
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

    def test_refusals_of_names_sites_and_turned_copies(self):
        original = "a_1\tpkg\ta.pdb\tA\tresidue:NAD:A:1\tnad\tdev\tP1\n"
        cases = [  # second row, part of the message
            ("a_1\tpkg\tb.pdb\tA\ts1\ts1\tdev\tP2\n", "name a_1 already used on line 2"),
            ("../x\tpkg\tb.pdb\tA\ts1\ts1\tdev\tP2\n", "is not a plain folder name"),
            ("b_1\tpkg\tb.pdb\tA B\ts1\ts1\tdev\tP2\n", "chain 'A B' is neither"),
            ("b_1\tpkg\tb.pdb\tA\tpocket\ts1\tdev\tP2\n", "unknown site 'pocket'"),
            ("b_1\tpkg\tb.pdb\tA\tresidue:\ts1\tdev\tP2\n", "unknown site 'residue:'"),
            ("t_1\t-\t-\t-\tturned:c_1\tnad\tdev\tP1\n", "turned copy of c_1, which is no"),
            ("t_1\t-\t-\t-\tturned:a_1\tnad\ttest\tP1\n",
             "split 'test' differs from that of its original a_1 ('dev')"),
            ("t_1\t-\t-\t-\tturned:a_1\ts1\tdev\tP1\n", "class 's1' differs"),
            ("t_1\t-\t-\t-\tturned:a_1\tnad\tdev\tP2\n", "protein 'P2' differs"),
        ]
        for line, message in cases:
            with self.subTest(line=line):
                with self.assertRaises(devset.DevsetError) as caught:
                    self.read(self.HEADER + original + line)
                self.assertIn(message, str(caught.exception))
        # A copy of a copy would be measured against a pocket that is itself moved.
        with self.assertRaises(devset.DevsetError) as caught:
            self.read(self.HEADER + original +
                      "t_1\t-\t-\t-\tturned:a_1\tnad\tdev\tP1\n"
                      "t_2\t-\t-\t-\tturned:t_1\tnad\tdev\tP1\n")
        self.assertIn(":4: turned copy of t_1, which is no pocket", str(caught.exception))


class ShippedTable(unittest.TestCase):
    """The table of the repository: what the evaluation's figures rest on."""

    def test_classes_splits_and_copies(self):
        rows = devset.read_table(devset.DEFAULT_TABLE)
        self.assertTrue(all("protein" in row for row in rows))
        copies = [row for row in rows if devset.turned_original(row) is not None]
        pockets = [row for row in rows if devset.turned_original(row) is None]
        classes = {}
        for row in pockets:
            classes.setdefault(row["class"], set()).add(row["split"])
        # Every class but the unrelated pockets is seen on both parts, or the held-out
        # part could not measure it; the single fkbp pair stays on dev.
        for name, splits in classes.items():
            if name not in ("-", "fkbp"):
                self.assertEqual(splits, {"dev", "test"}, name)
        by_name = {row["name"]: row for row in rows}
        for row in copies:
            original = by_name[devset.turned_original(row)]
            self.assertNotEqual(original["site"], "prepared", row["name"])
        # Copies of the same structure in different frames on both parts.
        self.assertEqual({row["split"] for row in copies}, {"dev", "test"})
        # Two rows cutting one ligand from one file and chains would count one pocket twice.
        sites = [(row["package"], row["path"], row["chain"], row["site"]) for row in pockets]
        self.assertEqual(len(sites), len(set(sites)))


class Turns(unittest.TestCase):
    def test_turn_is_a_fixed_rotation_of_its_name(self):
        matrix, shift = devset.turn_of("turned_x")
        self.assertEqual(devset.turn_of("turned_x"), (matrix, shift))
        self.assertNotEqual(devset.turn_of("turned_y")[0], matrix)
        for i in range(3):
            for j in range(3):
                dot = sum(matrix[i][k] * matrix[j][k] for k in range(3))
                self.assertAlmostEqual(dot, 1.0 if i == j else 0.0, places=12)
        determinant = sum(matrix[0][i] * (matrix[1][(i + 1) % 3] * matrix[2][(i + 2) % 3] -
                                          matrix[1][(i + 2) % 3] * matrix[2][(i + 1) % 3])
                          for i in range(3))
        self.assertAlmostEqual(determinant, 1.0, places=12)  # a turn, not a mirror
        self.assertTrue(all(abs(v) <= devset.TURN_SHIFT for v in shift))

    def test_turned_records_keep_distances_and_fields(self):
        records = [atom(1, "N", "GLY", "A", 1, (10.0, -3.5, 42.25)),
                   atom(2, "CA", "GLY", "A", 1, (11.2, -2.0, 40.0)),
                   atom(3, "C1", "NAG", "B", 900, (-5.0, 7.75, 30.5), record="HETATM")]
        turned = devset.turned_records(records, *devset.turn_of("turned_x"))
        self.assertEqual([line[:30] + line[54:] for line in turned],
                         [line[:30] + line[54:] for line in records])
        before = [devset.xyz_of(line) for line in records]
        after = [devset.xyz_of(line) for line in turned]
        for a in range(3):
            for b in range(a + 1, 3):
                # three decimals of the PDB columns: 0.0005 per coordinate at most
                self.assertAlmostEqual(math.dist(before[a], before[b]),
                                       math.dist(after[a], after[b]), delta=0.002)
        self.assertGreater(max(math.dist(p, q) for p, q in zip(before, after)), 1.0)


class PocketList(unittest.TestCase):
    """The pockets.tsv a run writes, from pockets already made (nothing is prepared or
    described again, so no package and no real seeddesc are needed)."""

    def pockets_tsv(self, rows, unmade=()):
        with tempfile.TemporaryDirectory() as folder:
            table = os.path.join(folder, "devset.tsv")
            with open(table, "w", encoding="utf-8") as handle:
                handle.write(Table.HEADER + "".join(rows))
            out = os.path.join(folder, "out")
            names = [row.split("\t")[0] for row in rows]
            for name in names:
                os.makedirs(os.path.join(out, name, "prep"))
                for made in ("pocket.seed", os.path.join("prep", "prepare.log")):
                    if name not in unmade:
                        open(os.path.join(out, name, made), "w").close()
            made = [name for name in names if name not in unmade]
            with contextlib.redirect_stderr(io.StringIO()):
                status = devset.main(["--table", table, "--out", out,
                                      "--seeddesc", sys.executable, "--only"] + made)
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

    def test_original_column_only_with_turned_copies(self):
        rows = ["a_1\tpkg\ta.pdb\tA\ts1\ts1\tdev\tP1\n",
                "t_1\t-\t-\t-\tturned:a_1\ts1\tdev\tP1\n"]
        self.assertEqual(self.pockets_tsv(rows),
                         [["class", "split", "name", "protein", "original"],
                          ["s1", "dev", "a_1", "P1", "-"], ["s1", "dev", "t_1", "P1", "a_1"]])
        # An original not made (failed, or not yet) leaves its copy out of the list.
        self.assertEqual(self.pockets_tsv(rows, unmade={"a_1"}),
                         [["class", "split", "name", "protein", "original"]])


class Records(unittest.TestCase):
    def test_mmcif_source_read_as_pdb_records(self):
        try:
            import gemmi  # noqa: F401  (the reader of mmCIF sources)
        except ImportError:
            self.skipTest("gemmi is not installed")
        cif = """data_TEST
loop_
_atom_site.group_PDB
_atom_site.id
_atom_site.type_symbol
_atom_site.label_atom_id
_atom_site.label_alt_id
_atom_site.label_comp_id
_atom_site.label_asym_id
_atom_site.label_entity_id
_atom_site.label_seq_id
_atom_site.pdbx_PDB_ins_code
_atom_site.Cartn_x
_atom_site.Cartn_y
_atom_site.Cartn_z
_atom_site.occupancy
_atom_site.B_iso_or_equiv
_atom_site.auth_seq_id
_atom_site.auth_asym_id
_atom_site.pdbx_PDB_model_num
ATOM 1 C CA . ALA A 1 1 ? 1.500 -2.250 3.000 1.0 10.0 5 A 1
HETATM 2 S S . SO4 B 2 . ? 10.000 11.000 -12.125 1.0 20.0 301 E 1
HETATM 3 S S . SO4 C 2 . ? 0.000 1.000 2.000 1.0 20.0 302 F 1
"""
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "x.cif")
            with open(path, "w", encoding="utf-8") as handle:
                handle.write(cif)
            records = devset.first_model_records(devset.read_lines(path), "AE")
        self.assertEqual([(line[:6], line[17:20], line[21], line[22:26].strip(),
                           devset.xyz_of(line)) for line in records],
                         [("ATOM  ", "ALA", "A", "5", (1.5, -2.25, 3.0)),
                          ("HETATM", "SO4", "E", "301", (10.0, 11.0, -12.125))])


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
