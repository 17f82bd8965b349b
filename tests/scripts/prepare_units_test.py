#!/usr/bin/env python3
"""Pieces of the preparation that need none of the outside tools.

usage: prepare_units_test.py PYTHON_DIR EXAMPLES_DIR
"""

import contextlib
import importlib
import io
import math
import os
import re
import shutil
import sys
import tempfile
import unittest

PYTHON_DIR, EXAMPLES_DIR = sys.argv[1:3]
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "scripts")
sys.path.insert(0, PYTHON_DIR)

from seedtools.prepare import (charges, cli, confidence, errors, hydrophobicity,  # noqa: E402
                               ligand, long_chains, maps, mol2, neighbourhood, records,
                               selection, side_by_side)
from seedtools.prepare import tools as tools_module  # noqa: E402
from seedtools.prepare.log import RunLog  # noqa: E402


def apbs_keywords(path):
    """The grid keywords of an apbs.in file."""
    keywords = {}
    with open(path) as handle:
        for line in handle:
            parts = line.split(None, 1)
            if parts and parts[0] in ("dime", "cglen", "cgcent", "fglen", "fgcent"):
                keywords[parts[0]] = parts[1].strip()
    return keywords


def atoms_of(path):
    return [records.atom_fields(path, number, line)
            for number, line in records.read_first_model(path) if records.is_atom_record(line)]


def record(name, resname, chain, resseq, xyz=(1.0, 2.0, 3.0), kind="HETATM"):
    return "%-6s%5d %-4s %-3s %s%4d    %8.3f%8.3f%8.3f  1.00  0.00" % (
        kind, 1, name, resname, chain, resseq, *xyz)


class ApbsGrid(unittest.TestCase):
    def test_grid_of_the_real_data_sets(self):
        # The example maps were computed on these grids; the same protein and ligand
        # must give the same keywords, to the printed digit.
        sets = [(os.path.join(EXAMPLES_DIR, "fkbp_1d7h_dmso"), True),
                (os.path.join(EXAMPLES_DIR, "fkbp_1d7i_dss"), True),
                (os.path.join(EXAMPLES_DIR, "fkbp_1d7h_whole"), False)]
        for folder, with_ligand in sets:
            with self.subTest(folder=folder):
                atoms = atoms_of(os.path.join(folder, "protein.pqr"))
                centre = None
                if with_ligand:
                    path = os.path.join(folder, "ligand.pdb")
                    centre = ligand.ligand_centre(path, records.read_first_model(path))[0]
                keywords, dime = maps.apbs_grid(atoms, centre)
                expected = apbs_keywords(os.path.join(folder, "apbs.in"))
                self.assertEqual({k: keywords[k] for k in expected}, expected)
                self.assertEqual(" ".join(map(str, dime)), expected["dime"])

    def test_point_counts_are_the_smallest_legal_ones(self):
        for length, points in ((0.0, 33), (16.0, 33), (16.01, 65), (48.0, 97),
                               (48.2, 129), (63.45, 129), (64.0, 129), (74.6, 161)):
            with self.subTest(length=length):
                self.assertEqual(maps.legal_points(length), points)
                self.assertEqual((points - 1) % 32, 0)
                self.assertGreaterEqual((points - 1) * 0.5, length)

    def test_coarse_grid_holds_an_off_centre_pocket(self):
        atoms = [{"xyz": (0.0, 0.0, 0.0)}, {"xyz": (10.0, 10.0, 10.0)}]
        keywords, dime = maps.apbs_grid(atoms, (30.0, 5.0, 5.0))
        self.assertEqual(dime, [97, 97, 97])
        # 48 A of fine grid, 8 A of margin and twice the 25 A offset from the box centre.
        self.assertEqual(keywords["cglen"], "106.000 56.000 56.000")
        self.assertEqual(keywords["cgcent"], "5.000 5.000 5.000")
        self.assertEqual(keywords["fgcent"], "30.000 5.000 5.000")

    def test_both_coarse_grids_solve_on_the_same_fine_grid(self):
        folder = os.path.join(EXAMPLES_DIR, "fkbp_1d7h_dmso")
        atoms = atoms_of(os.path.join(folder, "protein.pqr"))
        path = os.path.join(folder, "ligand.pdb")
        keywords, dime = maps.apbs_grid(atoms, ligand.ligand_centre(
            path, records.read_first_model(path))[0])
        # The full coarse grid is the run the example's maps were made with.
        with open(os.path.join(folder, "apbs.in")) as handle:
            made_with = handle.read()
        full = maps.apbs_input(keywords, "full")
        self.assertEqual(full[full.index("read\n"):], made_with[made_with.index("read\n"):])
        small = maps.apbs_input(keywords, "small")
        coarse, fine = small.split("elec name ")[1:]
        settings = [line for line in full.split("elec name ")[1].splitlines()
                    if line.startswith("    ") and line.split()[0] not in
                    ("mg-auto", "dime", "cglen", "cgcent", "fglen", "fgcent", "write")]
        for block, bcfl, grid in ((coarse, "sdh", ("65 65 65", keywords["cglen"],
                                                    keywords["cgcent"])),
                                  (fine, "focus", (keywords["dime"], keywords["fglen"],
                                                   keywords["fgcent"]))):
            lines = block.splitlines()
            self.assertEqual(lines[1:5], ["    mg-manual", "    dime " + grid[0],
                                          "    glen " + grid[1], "    gcent " + grid[2]])
            self.assertEqual([line for line in lines[5:] if "write" not in line
                              and line != "end" and line != "quit"],
                             [line.replace("bcfl sdh", "bcfl " + bcfl) for line in settings])
        # Only the fine solve writes the maps, which APBS names after the elec block.
        self.assertNotIn("write", coarse)
        self.assertEqual(fine.count("write "), 2)


class WholeGrid(unittest.TestCase):
    def test_a_large_protein_gets_the_finest_spacing_that_fits(self):
        # The box of a protein of some 1,000 residues: 0.5 A would take
        # 225 x 225 x 193 points, more than the bound.
        atoms = [{"xyz": (0.0, 0.0, 0.0)}, {"xyz": (95.0, 90.0, 75.0)}]
        keywords, dime = maps.apbs_grid(atoms, None)
        points = dime[0] * dime[1] * dime[2]
        self.assertLessEqual(points, maps.MAX_WHOLE_POINTS)
        self.assertEqual(keywords["spacing"], 0.6)
        finer = [maps.legal_points(e + 2 * maps.WHOLE_MARGIN, 0.55) for e in (95.0, 90.0, 75.0)]
        self.assertGreater(finer[0] * finer[1] * finer[2], maps.MAX_WHOLE_POINTS)
        self.assertIn("coarser", keywords["grid_note"])
        for axis, extent in enumerate((95.0, 90.0, 75.0)):
            self.assertGreaterEqual((dime[axis] - 1) * 0.6, extent + 2 * maps.WHOLE_MARGIN)
        # A pocket's grid and a small protein keep the asked spacing.
        small = [{"xyz": (0.0, 0.0, 0.0)}, {"xyz": (40.0, 30.0, 30.0)}]
        self.assertEqual(maps.apbs_grid(small, None)[0]["spacing"], 0.5)
        self.assertEqual(maps.apbs_grid(atoms, (10.0, 10.0, 10.0))[0]["spacing"], 0.5)


class Confidence(unittest.TestCase):
    def test_residues_below_the_threshold_are_listed_as_protein_pqr_names_them(self):
        lines = [record("N", "MET", "A", 1, kind="ATOM")[:60] + " 91.20",
                 record("CA", "MET", "A", 1, kind="ATOM")[:60] + " 91.20",
                 record("N", "HIS", "A", 2, kind="ATOM")[:60] + " 55.00",
                 record("N", "GLY", "A", 3, kind="ATOM")[:60] + " 70.00",
                 record("N", "SER", "A", 4, kind="ATOM")[:60] + "   bad"]
        numbered = list(enumerate(lines, 1))
        values = confidence.residue_confidence("model.pdb", numbered)
        self.assertEqual(values[("A", 1, " ")], 91.2)
        self.assertIsNone(values[("A", 4, " ")])
        # pdb2pqr's atoms: HIS renamed by its protonation.
        atoms = [{"chain": "A", "resseq": n, "icode": " ", "resname": name}
                 for n, name in ((1, "MET"), (1, "MET"), (2, "HID"), (3, "GLY"), (4, "SER"))]
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, confidence.LOW_CONFIDENCE_FILE)
            with contextlib.redirect_stdout(io.StringIO()):
                log = quiet_log(folder)
                try:
                    self.assertEqual(
                        confidence.write_low_confidence(log, atoms, values, 70.0, path), 2)
                finally:
                    log.close()
            with open(path) as handle:
                rows = [line for line in handle if not line.startswith("#")]
        self.assertEqual(rows, ["chain\tresSeq\tresName\tconfidence\n",
                                "A\t2\tHID\t55.00\n", "A\t4\tSER\t-\n"])

    def test_min_confidence_implies_a_predicted_model(self):
        self.assertFalse(cli.parse_arguments(["p.pdb", "out", "--whole"]).predicted)
        args = cli.parse_arguments(["p.pdb", "out", "--whole", "--predicted"])
        self.assertEqual((args.predicted, args.min_confidence), (True, 70.0))
        args = cli.parse_arguments(["p.pdb", "out", "--whole", "--min-confidence", "50"])
        self.assertEqual((args.predicted, args.min_confidence), (True, 50.0))


class PqrColumns(unittest.TestCase):
    def atom(self, name="HG11", xyz=(-999.5, -99.999, 999.999), resseq=9999):
        return {"record": "ATOM", "name": name, "resname": "LEU", "chain": "B",
                "resseq": resseq, "icode": "A", "xyz": xyz, "charge": -0.5721,
                "radius": 1.487}

    def test_fields_apart_for_both_readers(self):
        # Far from the origin (a large complex such as mTOR reaches -150 A) a
        # coordinate gives up decimals, never the blank in front of it.
        cases = (((-999.5, -99.999, 999.999), ["-999.50", "-99.999", "999.999"]),
                 ((-150.1234, 55.0, 210.5), ["-150.12", "55.000", "210.500"]),
                 ((-1234.5678, -100.0, 12345.67), ["-1234.6", "-100.00", "12345.7"]),
                 ((-99999.4, 0.0004, -0.0004), ["-99999", "0.000", "-0.000"]))
        for name in ("HG11", "N", "CD1"):
            for xyz, texts in cases:
                with self.subTest(name=name, xyz=xyz):
                    line = charges.pqr_line(12345, self.atom(name, xyz))
                    self.assertEqual(line.split(), ["ATOM", "12345", name, "LEU", "9999"] + texts +
                                     ["-0.5721", "1.4870"])
                    self.assertEqual(line[21], " ")   # no chain column
                    self.assertEqual(line[26], " ")   # no insertion code
                    self.assertEqual(line[12:16].strip(), name)
                    fixed = [float(line[a:b]) for a, b in ((30, 38), (38, 46), (46, 54))]
                    self.assertEqual(fixed, [float(t) for t in texts])
                    for value, original in zip(fixed, xyz):
                        self.assertLessEqual(abs(value - original), 0.5)
                    self.assertEqual(float(line[54:62]), -0.5721)
                    self.assertEqual(float(line[62:69]), 1.487)

    def test_rounded_atoms_give_the_babel_pdb_the_same_coordinates(self):
        atom = self.atom(xyz=(-1234.5678, -100.0, 12345.67))
        charges.round_to_pqr([atom])
        self.assertEqual(atom["xyz"], (-1234.6, -100.0, 12345.7))
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "babel.pdb")
            mol2.write_babel_pdb([atom], path)
            with open(path) as handle:
                line = handle.readline()
        self.assertEqual([float(line[a:b]) for a, b in ((30, 38), (38, 46), (46, 54))],
                         [-1234.6, -100.0, 12345.7])
        self.assertEqual(line[76:78], " H")

    def test_protein_pdb_keeps_the_chain_and_the_pqr_coordinates_text(self):
        atoms = [self.atom("HG11", (-150.1234, 55.0, 210.5)), dict(self.atom("N"), chain="C", icode=" ")]
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "protein.pdb")
            charges.write_pdb(atoms, path)
            with open(path) as handle:
                lines = handle.read().splitlines()
        self.assertEqual(lines[2], "END")
        for serial, (line, atom) in enumerate(zip(lines, atoms), 1):
            pqr = charges.pqr_line(serial, atom)
            with self.subTest(serial=serial):
                self.assertEqual(line[:6], "ATOM  ")
                self.assertEqual(int(line[6:11]), serial)
                self.assertEqual((line[21], line[22:26], line[26]), (atom["chain"], "9999", atom["icode"]))
                self.assertEqual(line[12:20], pqr[12:20])   # atom and residue names
                self.assertEqual(line[30:54], pqr[30:54])   # the same coordinates, to the character

    def test_values_that_would_touch_are_refused(self):
        for serial, atom in ((100000, self.atom()),
                             (10000, dict(self.atom(), record="HETATM")),
                             (1, self.atom(xyz=(0.0, -1.0e8, 0.0))),
                             (1, self.atom(resseq=10000))):
            with self.subTest(serial=serial, xyz=atom["xyz"], resseq=atom["resseq"]):
                with self.assertRaises(errors.PrepareError):
                    charges.pqr_line(serial, atom)

    def test_elements_of_force_field_names(self):
        for name, element in (("N", "N"), ("CA", "C"), ("HG11", "H"), ("1HG1", "H"),
                              ("OXT", "O"), ("SG", "S"), ("P", "P"), ("H5''", "H")):
            with self.subTest(name=name):
                self.assertEqual(charges.element_of(name), element)


class ModelAtoms(unittest.TestCase):
    def test_gemmi_reads_what_the_columns_hold(self):
        # Blank chain, insertion code, alternate locations, a HETATM, text in the
        # columns past 72 of an old file, and a second model that is not read.
        lines = [record("N", "ALA", " ", 5, (1.5, -2.25, 3.0), "ATOM"),
                 record("CA", "ALA", "B", 52, (10.0, 0.0, -7.125), "ATOM")[:26] + "A" +
                 record("CA", "ALA", "B", 52, (10.0, 0.0, -7.125), "ATOM")[27:],
                 record("CB", "SER", "B", 53, kind="ATOM")[:16] + "A" +
                 record("CB", "SER", "B", 53, kind="ATOM")[17:],
                 record("CB", "SER", "B", 53, (4.0, 4.0, 4.0), "ATOM")[:16] + "B" +
                 record("CB", "SER", "B", 53, (4.0, 4.0, 4.0), "ATOM")[17:],
                 record("O1", "SO4", "B", 901).ljust(72) + "SEG1",
                 "ENDMDL", "MODEL        2",
                 record("N", "GLY", "C", 1, kind="ATOM"), "ENDMDL", "END"]
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "model.pdb")
            with open(path, "w") as handle:
                handle.write("MODEL        1\n" + "\n".join(lines) + "\n")
            by_columns = [records.atom_fields(path, number, line)
                          for number, line in records.read_first_model(path)
                          if records.is_atom_record(line)]
            self.assertEqual(len(by_columns), 5)
            self.assertEqual(records.model_atoms(path), by_columns)


class LigandCut(unittest.TestCase):
    RECORDS = [(1, record("CA", "ALA", "A", 1, kind="ATOM")),
               (2, record("S", "SO4", "A", 301)),
               (3, record("O1", "SO4", "A", 301)),
               (4, record("S", "SO4", "B", 302)),
               (5, record("C1", "NAG", " ", 401)),
               (6, record("O", "HOH", "A", 501))]

    def test_one_residue_leaves_the_protein(self):
        for chain, resseq, lines in (("B", None, [4]), (None, 302, [4]), ("A", 301, [2, 3]),
                                     ("", None, None), (None, None, None)):
            with self.subTest(chain=chain, resseq=resseq):
                if lines is None:
                    with self.assertRaises(errors.PrepareError) as caught:
                        ligand.cut_ligand("p.pdb", self.RECORDS, "SO4", chain, resseq)
                    self.assertIn("SO4", str(caught.exception))
                    continue
                cut, protein = ligand.cut_ligand("p.pdb", self.RECORDS, "SO4", chain, resseq)
                self.assertEqual([n for n, _ in cut], lines)
                self.assertEqual(sorted(n for n, _ in cut + protein), list(range(1, 7)))

    def test_two_copies_need_a_choice(self):
        with self.assertRaises(errors.PrepareError) as caught:
            ligand.cut_ligand("p.pdb", self.RECORDS, "SO4", None, None)
        self.assertIn("occurs 2 times", str(caught.exception))
        self.assertIn("chain 'B' 302", str(caught.exception))

    def test_blank_chain_and_missing_residue(self):
        cut, _ = ligand.cut_ligand("p.pdb", self.RECORDS, "NAG", "", None)
        self.assertEqual([n for n, _ in cut], [5])
        with self.assertRaises(errors.PrepareError) as caught:
            ligand.cut_ligand("p.pdb", self.RECORDS, "ATP", None, None)
        message = str(caught.exception)
        self.assertIn("no HETATM records of residue ATP in p.pdb", message)
        self.assertIn("SO4 chain 'A' 301, SO4 chain 'B' 302, NAG chain ' ' 401", message)
        self.assertNotIn("HOH", message)

    def test_centre_of_the_atoms_the_reader_keeps(self):
        records = [(1, record("C1", "LIG", "A", 1, (0.0, 0.0, 0.0))),
                   (2, record("C2", "LIG", "A", 1, (2.0, 4.0, 6.0)))]
        records.append((3, records[1][1][:16] + "B" + records[1][1][17:30] +
                        "%8.3f%8.3f%8.3f" % (90.0, 90.0, 90.0)))
        centre, count = ligand.ligand_centre("l.pdb", records)
        self.assertEqual((centre, count), ((1.0, 2.0, 3.0), 2))
        with self.assertRaises(errors.PrepareError):
            ligand.ligand_centre("l.pdb", records[2:])


MOL2 = """@<TRIPOS>MOLECULE
babel_input.pdb
 2 1 0 0 0
SMALL
GASTEIGER

@<TRIPOS>ATOM
      1  N          1.0000    2.0000    3.0000 N.4     1  GLY1        0.1234
      2  CA         4.0000    5.0000    6.0000 C.3     1  GLY1       -0.0567
@<TRIPOS>BOND
     1     1     2    1
"""


class Mol2Check(unittest.TestCase):
    def run_check(self, mol2_text, pqr_atoms):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "protein.mol2")
            with open(path, "w") as handle:
                handle.write(mol2_text)
            with contextlib.redirect_stdout(io.StringIO()) as out:
                run_log = quiet_log(folder)
                try:
                    mol2.check_mol2(run_log, path, pqr_atoms)
                finally:
                    run_log.close()
            with open(path) as handle:
                return handle.read(), out.getvalue()

    def test_charges_come_from_the_atom_at_the_same_place(self):
        # The PQR lists the two atoms in the other order, 0.00009 A away on each axis.
        atoms = [{"xyz": (4.00009, 5.0, 5.99991), "charge": -0.0250},
                 {"xyz": (1.0, 2.00009, 3.0), "charge": -0.5721}]
        text, out = self.run_check(MOL2, atoms)
        lines = text.splitlines()
        self.assertEqual(lines[1], "protein")
        self.assertEqual(lines[4], "USER_CHARGES")
        self.assertEqual(lines[7], "      1  N          1.0000    2.0000    3.0000 N.4     1  "
                                   "GLY1       -0.5721")
        self.assertTrue(lines[8].endswith("GLY1       -0.0250"))
        self.assertEqual(lines[9:], MOL2.splitlines()[9:])
        self.assertIn("MOL2 check: 2 of 2 MOL2 atoms lie on a PQR atom within 0.0001 A "
                      "(0 at the same position in the file)", out)

    def test_an_atom_off_its_place_or_missing_fails(self):
        cases = {"moved": [{"xyz": (1.0, 2.0, 3.0), "charge": 0.0},
                           {"xyz": (4.0, 5.0002, 6.0), "charge": 0.0}],
                 "extra PQR atom": [{"xyz": (1.0, 2.0, 3.0), "charge": 0.0},
                                    {"xyz": (4.0, 5.0, 6.0), "charge": 0.0},
                                    {"xyz": (7.0, 8.0, 9.0), "charge": 0.0}]}
        for what, atoms in cases.items():
            with self.subTest(what):
                with self.assertRaises(errors.PrepareError) as caught:
                    self.run_check(MOL2, atoms)
                self.assertIn("MOL2 check failed", str(caught.exception))


def groups_of(records):
    modified = {"MSE"}
    groups = selection.residue_groups("p.pdb", list(enumerate(records, 1)))
    for group in groups:
        group.kind = selection.classify(group, modified)
    return groups


def quiet_log(folder):
    return RunLog(os.path.join(folder, "log"))


class GroupsAndChains(unittest.TestCase):
    RECORDS = [record("CA", "ALA", "A", 1, (0.0, 0.0, 0.0), kind="ATOM"),
               record("SE", "MSE", "A", 2, (1.0, 0.0, 0.0)),
               record("CA", "GLY", "B", 1, (25.0, 0.0, 0.0), kind="ATOM"),
               record("CA", "GLY", "C", 1, (19.0, 0.0, 0.0), kind="ATOM"),
               record("CA", "GLY", "D", 1, (7.0, 0.0, 0.0), kind="ATOM"),
               record("H", "GLY", "D", 1, (2.0, 0.0, 0.0), kind="ATOM"),
               record("C", "ACE", "A", 0, (-1.0, 0.0, 0.0)),
               record("ZN", "ZN", "A", 301, (5.5, 0.0, 0.0)).ljust(76) + "ZN",
               record("NA", "NA", "B", 302, (30.0, 0.0, 0.0)).ljust(76) + "NA",
               record("C1", "NAG", "A", 401, (3.0, 0.0, 0.0)),
               record("C2", "NAG", "A", 401, (2.0, 0.0, 0.0)),
               record("O", "HOH", "A", 501, (0.0, 3.0, 0.0)),
               record("O", "HOH", "A", 502, (0.0, 40.0, 0.0))]

    def test_each_residue_gets_its_kind(self):
        kinds = [(g.describe(), g.kind) for g in groups_of(self.RECORDS)]
        self.assertEqual(kinds, [("ALA chain 'A' 1", "polymer"), ("MSE chain 'A' 2", "polymer"),
                                 ("GLY chain 'B' 1", "polymer"), ("GLY chain 'C' 1", "polymer"),
                                 ("GLY chain 'D' 1", "polymer"),
                                 ("ACE chain 'A' 0", "cap"), ("ZN chain 'A' 301", "metal ion"),
                                 ("NA chain 'B' 302", "metal ion"),
                                 ("NAG chain 'A' 401", "other hetero group"),
                                 ("HOH chain 'A' 501", "water"), ("HOH chain 'A' 502", "water")])

    def test_chains_near_the_ligand_named_or_all(self):
        near = neighbourhood.Neighbourhood([(0.0, 0.0, 0.0)])
        groups = groups_of(self.RECORDS)
        with tempfile.TemporaryDirectory() as folder, \
                contextlib.redirect_stdout(io.StringIO()) as out:
            log = quiet_log(folder)
            # Chain D's hydrogen lies 2 A from the ligand, its heavy atom 7 A: it does not
            # line the ligand, but is near it.
            self.assertEqual(selection.choose_chains(log, groups, None, near), ["A"])
            self.assertEqual(selection.choose_chains(log, groups, None, near, nearby=True),
                             ["A", "C", "D"])
            self.assertEqual(selection.choose_chains(log, groups, ["B"], near), ["B"])
            self.assertEqual(selection.choose_chains(log, groups, None, None),
                             ["A", "B", "C", "D"])
            with self.assertRaises(errors.PrepareError) as caught:
                selection.choose_chains(log, groups, ["B", "Q"], near)
            log.close()
        self.assertIn("no chain 'Q' in the structure (its protein chains: 'A', 'B', 'C', 'D')",
                      str(caught.exception))
        self.assertIn("chains kept (a heavy atom within 5 A of the ligand): 'A'; dropped: 'B', "
                      "'C', 'D'", out.getvalue())
        self.assertIn("chains kept (an atom within 20 A of the ligand): 'A', 'C', 'D'; "
                      "dropped: 'B'", out.getvalue())

    def test_dropped_groups_are_listed_with_their_distance(self):
        near = neighbourhood.Neighbourhood([(0.0, 0.0, 0.0), (0.5, 0.0, 0.0)])
        with tempfile.TemporaryDirectory() as folder, \
                contextlib.redirect_stdout(io.StringIO()) as out:
            log = quiet_log(folder)
            selection.report_dropped(log, groups_of(self.RECORDS), near)
            log.close()
        self.assertEqual(out.getvalue().splitlines(), [
            "prepare: dropped metal ion ZN chain 'A' 301, 5.0 A from the ligand",
            "prepare: warning: the dropped metal ion ZN chain 'A' 301 lies 5.0 A from the "
            "ligand: it is part of the site, and the maps are made without it",
            "prepare: dropped metal ion NA chain 'B' 302, 29.5 A from the ligand",
            "prepare: dropped other hetero group NAG chain 'A' 401, 1.5 A from the ligand",
            "prepare: dropped 2 waters, the nearest 3.0 A from the ligand"])

    def test_neighbourhood_agrees_with_every_pair(self):
        points = [(x * 3.7 % 11, x * 1.3 % 7, x * 2.9 % 5) for x in range(40)]
        near = neighbourhood.Neighbourhood(points[:10])
        for point in points[10:]:
            brute = min(math.dist(point, q) for q in points[:10])
            for reach in (1.0, 4.0, 9.0):
                found = near.nearest(point, reach)
                self.assertEqual(found, brute if brute <= reach else None)


class ToolOutput(unittest.TestCase):
    def test_reason_is_the_critical_line_not_the_traceback(self):
        output = """INFO:Loading molecule: repaired.pdb
WARNING:Residue ACE A 1 has non-integer charge:  0.5969 deviates by 0.4031 from integral.
CRITICAL:3.6631 deviates by 0.3369 from integral.
CRITICAL:Giving up.
Traceback (most recent call last):
  File "/usr/bin/pdb2pqr", line 33, in <module>
RuntimeError
"""
        self.assertEqual(tools_module.tool_reason(output, 1), "3.6631 deviates by 0.3369 from integral.")
        self.assertEqual(tools_module.tool_reason("a\nValueError: bad error here\nlast\n", 1),
                         "ValueError: bad error here")
        self.assertEqual(tools_module.tool_reason("one\ntwo\n", 3), "two")
        self.assertEqual(tools_module.tool_reason("", 3), "exit status 3 and no output")

    def test_versions_are_asked_once_per_installed_copy(self):
        with tempfile.TemporaryDirectory() as folder:
            calls = os.path.join(folder, "calls")
            tools = {}
            for program in ("pdb2pqr", "apbs", "obabel"):
                tools[program] = os.path.join(folder, program)
                with open(tools[program], "w") as handle:
                    # Quotes in a version text come back from the cache unchanged.
                    handle.write("#!/bin/sh\necho %s >> %s\nprintf '\\n%s\\t\"1.0\"\\nmore\\n'\n"
                                 % (program, calls, program))
                os.chmod(tools[program], 0o755)
            cache = os.path.join(folder, "cache", "versions.tsv")

            def logged_versions(cache):
                run_log = quiet_log(folder)
                tools_module.tool_versions(run_log, tools, folder, cache)
                run_log.close()
                with open(os.path.join(folder, "log")) as handle:
                    return handle.read()

            def asked():
                with open(calls) as handle:
                    return handle.read().split()

            expected = 'Tools: pdb2pqr "1.0"; apbs "1.0"; obabel "1.0"\n'
            self.assertEqual(logged_versions(cache), expected)
            self.assertEqual(logged_versions(cache), expected)
            self.assertEqual(asked(), ["pdb2pqr", "apbs", "obabel"])
            # A tool installed anew is asked again, the others are not.
            stamp = os.stat(tools["apbs"]).st_mtime_ns + 10 ** 9
            os.utime(tools["apbs"], ns=(stamp, stamp))
            self.assertEqual(logged_versions(cache), expected)
            self.assertEqual(asked(), ["pdb2pqr", "apbs", "obabel", "apbs"])
            # Without a cache every tool is asked.
            self.assertEqual(logged_versions(""), expected)
            self.assertEqual(asked()[4:], ["pdb2pqr", "apbs", "obabel"])

    def test_xlogp_line_in_the_reader_columns(self):
        line = hydrophobicity.xlogp_line(9999, "HD21", "H", "C.ar", -1.95)
        self.assertEqual(line[10:14], "9999")
        self.assertEqual(line[28:34].strip(), "H")
        self.assertEqual(line[38:49].strip(), "C.ar")
        self.assertEqual(float(line[51:57]), -1.95)
        self.assertEqual(len(line), 57)


def optional_module(name):
    """A Debian module some tests need, or None where it is missing."""
    try:
        return importlib.import_module(name)
    except ImportError:
        return None


def rdkit_chem():
    return optional_module("rdkit.Chem")


@unittest.skipIf(rdkit_chem() is None, "RDKit is not installed (Debian package python3-rdkit)")
class CloseContacts(unittest.TestCase):
    """A methyl carbon and a hydroxyl of one residue, 1.6 A apart: RDKit perceives a
    bond from the coordinates and the carbon gets five. The typing must not fail, and
    must type every atom as it types them when the two lie apart."""

    @staticmethod
    def molecule(oxygen_x):
        atoms = [("C1", 0.0, 0.0, 0.0, "C"), ("H1", 0.63, 0.63, 0.63, "H"),
                 ("H2", -0.63, -0.63, 0.63, "H"), ("H3", -0.63, 0.63, -0.63, "H"),
                 ("H4", 0.63, -0.63, -0.63, "H"), ("O1", oxygen_x, 0.0, 0.0, "O"),
                 ("H5", oxygen_x + 0.6, 0.75, 0.0, "H")]
        text = "".join("ATOM  %5d %-4s UNK A   1    %8.3f%8.3f%8.3f  1.00  0.00          %2s\n"
                       % ((serial, name) + tuple(xyz_element))
                       for serial, (name, *xyz_element) in enumerate(atoms, 1))
        return rdkit_chem().MolFromPDBBlock(text, removeHs=False, sanitize=False)

    def typed(self, oxygen_x):
        from rdkit.Chem import rdMolDescriptors
        chem = rdkit_chem()
        with tempfile.TemporaryDirectory() as folder, \
                contextlib.redirect_stdout(io.StringIO()) as out:
            run_log = quiet_log(folder)
            molecule = hydrophobicity.typed_molecule(run_log, chem, self.molecule(oxygen_x))
            run_log.close()
        contributions = [c[0] for c in rdMolDescriptors._CalcCrippenContribs(molecule)]
        return contributions, out.getvalue()

    def test_a_bond_across_a_close_contact_is_not_taken(self):
        self.assertEqual(list(rdkit_chem().DetectChemistryProblems(self.molecule(3.0))), [])
        self.assertTrue(rdkit_chem().DetectChemistryProblems(self.molecule(1.6)))
        apart, quiet = self.typed(3.0)
        close, console = self.typed(1.6)
        self.assertEqual(quiet, "")
        self.assertEqual(close, apart)
        self.assertEqual(console, "prepare: hydrophobicity: 1 bonds perceived across close "
                                  "contacts were not taken: C1 UNK A 1 - O1 UNK A 1 (1.12 "
                                  "times a single bond)\n")


class SideBySide(unittest.TestCase):
    """Steps run side by side log in the order they are given and fail with the
    first given step's failure, whichever thread finished first."""

    def test_logs_and_failures_in_the_given_order(self):
        import threading
        first_may_end = threading.Event()

        def slow(step_log):
            first_may_end.wait(5)
            step_log.note("first")
            raise errors.PrepareError("first failed")

        def quick(step_log):
            step_log.write("second, detail")
            step_log.note("second")
            first_may_end.set()
            raise errors.PrepareError("second failed")

        def fine(step_log):
            step_log.note("fine")
            return 7

        for jobs in (1, 3):
            with self.subTest(jobs=jobs), tempfile.TemporaryDirectory() as folder, \
                    contextlib.redirect_stdout(io.StringIO()) as out:
                run_log = quiet_log(folder)
                if jobs == 1:
                    first_may_end.set()
                with self.assertRaises(errors.PrepareError) as caught:
                    side_by_side.run_side_by_side(jobs, run_log, [slow, quick])
                self.assertEqual(side_by_side.run_side_by_side(jobs, run_log, [fine, fine]),
                                 [7, 7])
                run_log.close()
                with open(os.path.join(folder, "log")) as handle:
                    logged = handle.read().splitlines()
                first_may_end.clear()
            self.assertEqual(str(caught.exception), "first failed")
            # The second step logged first in time; its lines follow the first step's,
            # which failed, so they are not written.
            self.assertEqual(logged, ["first", "fine", "fine"])
            self.assertEqual(out.getvalue().splitlines()[-2:], ["prepare: fine", "prepare: fine"])


def gemmi_module():
    return optional_module("gemmi")


@unittest.skipIf(gemmi_module() is None, "gemmi is not installed (Debian package python3-gemmi)")
class LongChainNames(unittest.TestCase):
    """An mmCIF complex of 67 chains named with three characters (as large complexes
    are): HIV protease's two chains, 'PRA' and 'PRB', around the inhibitor in chain
    'LIG', and 64 one-residue chains far away. More chains than one PDB column can
    name: they must be cut to those near the ligand before any renaming."""

    @classmethod
    def setUpClass(cls):
        gemmi = gemmi_module()
        # Columns past 72 of this older file hold its name and line numbers.
        structure = gemmi.read_pdb(os.path.join(FIXTURES, "1hpv.pdb"), max_line_length=72)
        structure.remove_waters()
        model = structure[0]
        model["A"].name, model["B"].name, model[""].name = "PRA", "PRB", "LIG"
        far = gemmi.Chain("X")
        far.add_residue(model["PRA"][0])
        for number in range(64):
            far.name = "F%02d" % number
            moved = far.clone()
            for atom in moved[0]:
                atom.pos = gemmi.Position(200.0 + 5.0 * number, 0.0, 0.0)
            model.add_chain(moved)
        structure.setup_entities()
        cls.folder = tempfile.mkdtemp()
        cls.path = os.path.join(cls.folder, "complex.cif")
        structure.make_mmcif_document().write_file(cls.path)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def read(self, options):
        args = cli.parse_arguments([self.path, "out"] + options)
        with contextlib.redirect_stdout(io.StringIO()) as out:
            run_log = quiet_log(self.folder)
            try:
                lines = records.read_first_model(self.path, lambda structure:
                                                 long_chains.cut_long_chains(
                                                     structure, args, self.path, run_log))
            finally:
                run_log.close()
        atoms = [records.atom_fields(self.path, n, line) for n, line in lines
                 if records.is_atom_record(line)]
        return args, atoms, out.getvalue()

    @staticmethod
    def chains_of(atoms, record):
        return sorted({atom["chain"] for atom in atoms if atom["record"] == record})

    def test_chains_near_the_ligand_are_kept_before_renaming(self):
        args, atoms, out = self.read(["--ligand-residue", "478", "--chain", "LIG"])
        self.assertIn("3 kept ('PRA', 'PRB', 'LIG'), 64 dropped before renaming", out)
        named = dict(re.findall(r"'(\w+)' is named '(.)'", out))
        self.assertEqual(sorted(named), ["LIG", "PRA", "PRB"])
        self.assertEqual(len(set(named.values())), 3)
        self.assertEqual(self.chains_of(atoms, "ATOM"), sorted([named["PRA"], named["PRB"]]))
        self.assertEqual(args.chain, named["LIG"])
        self.assertEqual([atom["chain"] for atom in atoms if atom["resname"] == "478"],
                         [named["LIG"]] * 35)

    def test_long_names_on_the_command_line(self):
        args, atoms, out = self.read(["--ligand-residue", "478", "--chains", "PRB,F07"])
        self.assertEqual(sorted(args.chains), self.chains_of(atoms, "ATOM"))
        self.assertEqual(len(set(args.chains)), 2)
        # The ligand's chain stays: the ligand is cut from it.
        self.assertIn("3 kept ('PRB', 'LIG', 'F07'), 64 dropped", out)
        self.assertEqual(sum(atom["resname"] == "478" for atom in atoms), 35)
        with self.assertRaises(errors.PrepareError) as caught:
            self.read(["--ligand-residue", "478", "--chains", "PRC"])
        self.assertIn("no chain 'PRC' in the structure (its chains: 'PRA', 'PRB', 'LIG', 'F00',",
                      str(caught.exception))

    def test_too_many_chains_are_refused(self):
        with self.assertRaises(errors.PrepareError) as caught:
            self.read(["--whole"])
        self.assertEqual(str(caught.exception), "67 chains are kept, more than the 62 names "
                         "of the PDB format's chain column; choose fewer with --chains")


class CommandLine(unittest.TestCase):
    def test_an_input_among_the_outputs_is_refused(self):
        with tempfile.TemporaryDirectory() as folder:
            out = os.path.join(folder, "out")
            os.makedirs(out)
            ligand_file = os.path.join(out, "ligand.pdb")
            with open(ligand_file, "w") as handle:
                handle.write(record("C1", "LIG", "A", 1) + "\n")
            protein = os.path.join(folder, "p.pdb")
            os.symlink(ligand_file, protein)
            for arguments in ([protein, out, "--whole"],
                              [os.path.join(folder, "p.pdb"), out, "--ligand", ligand_file]):
                with self.subTest(arguments=arguments):
                    err = io.StringIO()
                    with contextlib.redirect_stderr(err):
                        self.assertEqual(cli.main(arguments), 1)
                    self.assertIn("is the output %s; choose another OUTDIR" % ligand_file,
                                  err.getvalue())
                    self.assertEqual(sorted(os.listdir(out)), ["ligand.pdb"])

    def test_missing_programs_name_their_packages(self):
        with tempfile.TemporaryDirectory() as folder:
            saved = os.environ.get("PATH", "")
            os.environ["PATH"] = folder
            err = io.StringIO()
            protein = os.path.join(folder, "p.pdb")
            with open(protein, "w") as handle:
                handle.write(record("CA", "ALA", "A", 1, kind="ATOM") + "\n")
            try:
                with contextlib.redirect_stderr(err):
                    status = cli.main([protein, os.path.join(folder, "out"), "--whole"])
            finally:
                os.environ["PATH"] = saved
            self.assertEqual(status, 1)
            self.assertIn("not installed: 'pdb2pqr' (Debian package pdb2pqr), 'apbs' (Debian "
                          "package apbs), 'obabel' (Debian package openbabel); install with: "
                          "apt-get install pdb2pqr apbs openbabel", err.getvalue())
            self.assertFalse(os.path.exists(os.path.join(folder, "out")))


@unittest.skipUnless(shutil.which("pdb2pqr"), "pdb2pqr is not installed")
class RealPdb2pqrFailures(unittest.TestCase):
    """The two failures of pdb2pqr that preparation must read, in pdb2pqr's own
    words: chain A of PDB entry 3AL1, a peptide with an ACE cap, as deposited; and
    without its cap, with its C-terminal GLY A 112 cut to one atom (deposited
    structures have such residues; PDBFixer would complete it first, so pdb2pqr is
    run here on its own)."""

    def run_pdb2pqr(self, keep, ligand_point):
        with open(os.path.join(FIXTURES, "3al1_chain_a.pdb")) as handle:
            lines = [line for line in handle if keep(line)]
        with tempfile.TemporaryDirectory() as work, \
                contextlib.redirect_stdout(io.StringIO()) as out:
            with open(os.path.join(work, "repaired.pdb"), "w") as handle:
                handle.writelines(lines)
            log = quiet_log(work)
            try:
                charges.run_pdb2pqr(log, {"pdb2pqr": shutil.which("pdb2pqr")}, work,
                                    neighbourhood.Neighbourhood([ligand_point]))
                with open(os.path.join(work, "pdb2pqr.pqr")) as handle:
                    residues = {line[17:26] for line in handle if line.startswith("ATOM")}
                return residues, out.getvalue(), work
            finally:
                log.close()

    @staticmethod
    def without_cap_and_with_a_one_atom_end(line):
        if line[17:20] == "ACE":
            return False
        return not (line[22:26] == " 112" and line[12:16] != " CA ")

    def test_a_cap_fails_with_the_critical_line(self):
        with self.assertRaises(errors.PrepareError) as caught:
            self.run_pdb2pqr(lambda line: True, (50.0, 50.0, 50.0))
        message = str(caught.exception)
        self.assertRegex(message, r"^step 'charges and radii' failed: pdb2pqr on \S+repaired\.pdb: "
                         r"-1\.3369 deviates by 0\.3369 from integral, exceeding error "
                         r"tolerance 0\.001$")

    def test_a_residue_too_short_to_rebuild_is_left_out_far_from_the_ligand(self):
        residues, console, work = self.run_pdb2pqr(self.without_cap_and_with_a_one_atom_end,
                                                   (50.0, 50.0, 50.0))
        self.assertNotIn("GLY A 112", residues)
        self.assertIn("LYS A 111", residues)
        self.assertRegex(console, r"prepare: warning: GLY chain 'A' 112 is left out: step "
                         r"'charges and radii' failed: pdb2pqr on \S+: Too few atoms present "
                         r"to reconstruct or cap residue GLY A 112 in structure!.* \(\d+\.\d A "
                         r"from the ligand\)")

    def test_a_residue_too_short_to_rebuild_stops_the_run_in_the_pocket(self):
        with open(os.path.join(FIXTURES, "3al1_chain_a.pdb")) as handle:
            ca = next(line for line in handle if line[22:26] == " 112" and line[12:16] == " CA ")
        beside = (float(ca[30:38]) + 3.0, float(ca[38:46]), float(ca[46:54]))
        with self.assertRaises(errors.PrepareError) as caught:
            self.run_pdb2pqr(self.without_cap_and_with_a_one_atom_end, beside)
        self.assertIn("Too few atoms present to reconstruct or cap residue GLY A 112",
                      str(caught.exception))
        self.assertIn("the residue lines the pocket (3.0 A from the ligand, within 8 A)",
                      str(caught.exception))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
