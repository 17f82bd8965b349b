#!/usr/bin/env python3
"""Pieces of scripts/prepare that need none of the outside tools.

usage: prepare_units_test.py PREPARE_SCRIPT EXAMPLES_DIR
"""

import contextlib
import io
import os
import sys
import tempfile
import unittest
from importlib.machinery import SourceFileLoader
from importlib.util import module_from_spec, spec_from_loader

PREPARE_SCRIPT, EXAMPLES_DIR = sys.argv[1:3]


def load_prepare():
    loader = SourceFileLoader("prepare", PREPARE_SCRIPT)
    module = module_from_spec(spec_from_loader("prepare", loader))
    loader.exec_module(module)
    return module


prepare = load_prepare()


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
    return [prepare.atom_fields(path, number, line)
            for number, line in prepare.read_first_model(path) if prepare.is_atom_record(line)]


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
                    ligand = os.path.join(folder, "ligand.pdb")
                    centre = prepare.ligand_centre(ligand, prepare.read_first_model(ligand))[0]
                keywords, dime = prepare.apbs_grid(atoms, centre)
                expected = apbs_keywords(os.path.join(folder, "apbs.in"))
                self.assertEqual({k: keywords[k] for k in expected}, expected)
                self.assertEqual(" ".join(map(str, dime)), expected["dime"])

    def test_point_counts_are_the_smallest_legal_ones(self):
        for length, points in ((0.0, 33), (16.0, 33), (16.01, 65), (48.0, 97),
                               (48.2, 129), (63.45, 129), (64.0, 129), (74.6, 161)):
            with self.subTest(length=length):
                self.assertEqual(prepare.legal_points(length), points)
                self.assertEqual((points - 1) % 32, 0)
                self.assertGreaterEqual((points - 1) * 0.5, length)

    def test_coarse_grid_holds_an_off_centre_pocket(self):
        atoms = [{"xyz": (0.0, 0.0, 0.0)}, {"xyz": (10.0, 10.0, 10.0)}]
        keywords, dime = prepare.apbs_grid(atoms, (30.0, 5.0, 5.0))
        self.assertEqual(dime, [97, 97, 97])
        # 48 A of fine grid, 8 A of margin and twice the 25 A offset from the box centre.
        self.assertEqual(keywords["cglen"], "106.000 56.000 56.000")
        self.assertEqual(keywords["cgcent"], "5.000 5.000 5.000")
        self.assertEqual(keywords["fgcent"], "30.000 5.000 5.000")


class PqrColumns(unittest.TestCase):
    def atom(self, name="HG11", xyz=(-999.5, -99.999, 999.999), resseq=9999):
        return {"record": "ATOM", "name": name, "resname": "LEU", "chain": "B",
                "resseq": resseq, "icode": "A", "xyz": xyz, "charge": -0.5721,
                "radius": 1.487}

    def test_fields_apart_for_both_readers(self):
        for name in ("HG11", "N", "CD1"):
            with self.subTest(name=name):
                line = prepare.pqr_line(12345, self.atom(name))
                self.assertEqual(line.split(), ["ATOM", "12345", name, "LEU", "9999", "-999.500",
                                                "-99.999", "999.999", "-0.5721", "1.4870"])
                self.assertEqual(line[21], " ")   # no chain column
                self.assertEqual(line[26], " ")   # no insertion code
                self.assertEqual(line[12:16].strip(), name)
                self.assertEqual([float(line[a:b]) for a, b in ((30, 38), (38, 46), (46, 54))],
                                 [-999.5, -99.999, 999.999])
                self.assertEqual(float(line[54:62]), -0.5721)
                self.assertEqual(float(line[62:69]), 1.487)

    def test_values_that_would_touch_are_refused(self):
        for serial, atom in ((100000, self.atom()),
                             (1, self.atom(xyz=(0.0, -100.0, 0.0))),
                             (1, self.atom(xyz=(0.0, 0.0, 1000.0))),
                             (1, self.atom(xyz=(-1000.0, 0.0, 0.0))),
                             (1, self.atom(resseq=10000))):
            with self.subTest(serial=serial, xyz=atom["xyz"], resseq=atom["resseq"]):
                with self.assertRaises(prepare.PrepareError):
                    prepare.pqr_line(serial, atom)

    def test_elements_of_force_field_names(self):
        for name, element in (("N", "N"), ("CA", "C"), ("HG11", "H"), ("1HG1", "H"),
                              ("OXT", "O"), ("SG", "S"), ("P", "P"), ("H5''", "H")):
            with self.subTest(name=name):
                self.assertEqual(prepare.element_of(name), element)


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
                    with self.assertRaises(prepare.PrepareError) as caught:
                        prepare.cut_ligand("p.pdb", self.RECORDS, "SO4", chain, resseq)
                    self.assertIn("SO4", str(caught.exception))
                    continue
                ligand, protein = prepare.cut_ligand("p.pdb", self.RECORDS, "SO4", chain, resseq)
                self.assertEqual([n for n, _ in ligand], lines)
                self.assertEqual(sorted(n for n, _ in ligand + protein), list(range(1, 7)))

    def test_two_copies_need_a_choice(self):
        with self.assertRaises(prepare.PrepareError) as caught:
            prepare.cut_ligand("p.pdb", self.RECORDS, "SO4", None, None)
        self.assertIn("occurs 2 times", str(caught.exception))
        self.assertIn("chain 'B' 302", str(caught.exception))

    def test_blank_chain_and_missing_residue(self):
        ligand, _ = prepare.cut_ligand("p.pdb", self.RECORDS, "NAG", "", None)
        self.assertEqual([n for n, _ in ligand], [5])
        with self.assertRaises(prepare.PrepareError) as caught:
            prepare.cut_ligand("p.pdb", self.RECORDS, "ATP", None, None)
        message = str(caught.exception)
        self.assertIn("no HETATM records of residue ATP in p.pdb", message)
        self.assertIn("SO4 chain 'A' 301, SO4 chain 'B' 302, NAG chain ' ' 401", message)
        self.assertNotIn("HOH", message)

    def test_centre_of_the_atoms_the_reader_keeps(self):
        records = [(1, record("C1", "LIG", "A", 1, (0.0, 0.0, 0.0))),
                   (2, record("C2", "LIG", "A", 1, (2.0, 4.0, 6.0)))]
        records.append((3, records[1][1][:16] + "B" + records[1][1][17:30] +
                        "%8.3f%8.3f%8.3f" % (90.0, 90.0, 90.0)))
        centre, count = prepare.ligand_centre("l.pdb", records)
        self.assertEqual((centre, count), ((1.0, 2.0, 3.0), 2))
        with self.assertRaises(prepare.PrepareError):
            prepare.ligand_centre("l.pdb", records[2:])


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
            log = prepare.Log(os.path.join(folder, "log"))
            try:
                with contextlib.redirect_stdout(io.StringIO()) as out:
                    prepare.check_mol2(log, path, pqr_atoms)
            finally:
                log.close()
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
                with self.assertRaises(prepare.PrepareError) as caught:
                    self.run_check(MOL2, atoms)
                self.assertIn("MOL2 check failed", str(caught.exception))


class CommandLine(unittest.TestCase):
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
                    status = prepare.main([protein, os.path.join(folder, "out"), "--whole"])
            finally:
                os.environ["PATH"] = saved
            self.assertEqual(status, 1)
            self.assertIn("not installed: 'pdb2pqr' (Debian package pdb2pqr), 'apbs' (Debian "
                          "package apbs), 'obabel' (Debian package openbabel); install with: "
                          "apt-get install pdb2pqr apbs openbabel", err.getvalue())
            self.assertFalse(os.path.exists(os.path.join(folder, "out")))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
