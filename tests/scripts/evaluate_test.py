#!/usr/bin/python3
"""scripts/evaluate: its measures on hand-computed cases and whole runs on a tiny labelled set.

usage: evaluate_test.py PYTHON_DIR EVALUATE_SCRIPT DATA_DIR [SEEDSEARCH]
With SEEDSEARCH (a path) only the run through seedsearch is made; it is skipped
(exit status 77) where that program does not exist.
"""

import os
import subprocess
import sys
import tempfile
import unittest

PYTHON_DIR, EVALUATE_SCRIPT, DATA_DIR = sys.argv[1:4]
SEEDSEARCH = sys.argv[4] if len(sys.argv) > 4 else None
sys.path.insert(0, PYTHON_DIR)

from seedtools import evaluate  # noqa: E402


def run_script(*arguments):
    return subprocess.run([sys.executable, EVALUATE_SCRIPT] + list(arguments),
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def report_rows(text):
    """{column: (orientation, AUC, EF1, EF5)} of the report's table."""
    rows = {}
    for line in text.splitlines()[2:]:
        if not line:
            break
        name, rest = line[:line.index("  ")], line[line.index("  "):].split()
        rows[name] = tuple(rest)
    return rows


class Measures(unittest.TestCase):
    def test_auc_counts_ordered_pairs_and_half_ties(self):
        cases = [  # values, labels, higher is similar, AUC by hand
            ([0.9, 0.8, 0.7, 0.6], [True, False, True, False], True, 3 / 4),
            ([0.9, 0.8, 0.7, 0.6], [True, False, True, False], False, 1 / 4),
            ([1.0, 1.0, 0.0], [True, False, False], True, 1.5 / 2),
            ([2.0, 2.0, 2.0, 2.0], [True, True, False, False], True, 0.5),
            ([0.1, 0.5, 0.9], [False, True, True], True, 1.0),
            ([0.1, 0.5, 0.9], [False, True, True], False, 0.0),
        ]
        for values, labels, higher, expected in cases:
            with self.subTest(values=values, labels=labels, higher=higher):
                self.assertAlmostEqual(evaluate.roc_auc(values, labels, higher), expected)

    def test_auc_needs_both_kinds_of_pairs(self):
        self.assertIsNone(evaluate.roc_auc([0.1, 0.2], [True, True]))
        self.assertIsNone(evaluate.roc_auc([0.1, 0.2], [False, False]))

    def test_enrichment_of_the_top_pairs(self):
        # 100 pairs, 10 positives: a positive first gives 10 at 1 %; two positives
        # among the first five give (2/5)/(10/100) = 4 at 5 %.
        values = [100.0 - i for i in range(100)]
        labels = [i in (0, 3, 7) or i >= 93 for i in range(100)]
        self.assertEqual(sum(labels), 10)
        self.assertAlmostEqual(evaluate.enrichment(values, labels, 1.0), 10.0)
        self.assertAlmostEqual(evaluate.enrichment(values, labels, 5.0), 4.0)
        # Read the other way round the last pairs come first, and the last seven are
        # all positive: (5/5)/(10/100) = 10.
        self.assertAlmostEqual(evaluate.enrichment(values, labels, 5.0, False), 10.0)

    def test_enrichment_shares_ties_at_the_cut(self):
        # Ten tied pairs, one positive: the single top pair holds a tenth of it, which
        # is exactly the rate of the whole list.
        self.assertAlmostEqual(evaluate.enrichment([0.5] * 10, [True] + [False] * 9, 1.0), 1.0)
        # The best pair alone, then three tied for the second place of the top two.
        values = [0.9, 0.5, 0.5, 0.5] + [0.1] * 16
        labels = [False, True, True, False] + [False] * 16
        self.assertAlmostEqual(evaluate.enrichment(values, labels, 10.0),
                               ((2 / 3) / 2) / (2 / 20))

    def test_enrichment_without_positives_is_undefined(self):
        self.assertIsNone(evaluate.enrichment([0.3, 0.2], [False, False], 5.0))

    def test_unrelated_pockets_are_positive_with_none(self):
        self.assertTrue(evaluate.is_positive("nad", "nad"))
        self.assertFalse(evaluate.is_positive("nad", "atp"))
        self.assertFalse(evaluate.is_positive("-", "-"))


class WholeScriptOnResults(unittest.TestCase):
    """The tiny set with a hand-written results table: every figure by hand."""

    def test_report(self):
        result = run_script(os.path.join(DATA_DIR, "pockets.tsv"),
                            "--results", os.path.join(DATA_DIR, "results.tsv"))
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.splitlines()
        self.assertEqual(lines[0], "pockets: 5 in 2 classes and 1 unrelated; pairs: 10, of one "
                                   "class: 2; missing from the results: 1")
        rows = report_rows(result.stdout)
        # score: (a1,a2) above all eight negatives, (b1,b2) below (a1,b1) alone: 15/16.
        self.assertEqual(rows["score"], ("higher", "0.938", "5.000", "5.000"))
        # AVG is read lower-first; both positives lie below every negative.
        self.assertEqual(rows["AVG"], ("lower", "1.000", "5.000", "5.000"))
        # A constant column: each positive ties with seven negatives and beats the
        # missing pair, 2 * (3.5 + 1) / 16; the top pair holds 2/9 of a positive.
        self.assertEqual(rows["pairs"], ("higher", "0.562", "1.111", "1.111"))
        # Seed counts 3 3 4 4 2: both positives have ratio 1, no negative has.
        self.assertEqual(rows["size ratio (baseline)"], ("higher", "1.000", "5.000", "5.000"))
        # rmsd: (a1,a2) lowest; (b1,b2) has none (NaN) and ties with the missing pair.
        self.assertEqual(rows["rmsd"], ("lower", "0.531", "5.000", "5.000"))
        self.assertNotIn("rank", rows)
        self.assertNotIn("seeds_query", rows)
        self.assertIn("random (baseline)", rows)
        again = run_script(os.path.join(DATA_DIR, "pockets.tsv"),
                           "--results", os.path.join(DATA_DIR, "results.tsv"))
        self.assertEqual(again.stdout, result.stdout)

    def test_by_class(self):
        result = run_script(os.path.join(DATA_DIR, "pockets.tsv"), "--by-class", "score",
                            "--results", os.path.join(DATA_DIR, "results.tsv"))
        self.assertEqual(result.returncode, 0, result.stderr)
        # A: (a1,a2) above its six negatives. B: (b1,b2) below (a1,b1) alone of its six
        # negatives, the missing (b2,u1) among them.
        lines = result.stdout.splitlines()
        start = lines.index("by class (pairs with a pocket of the class)")
        self.assertEqual(lines[start + 1:start + 4],
                         ["class       pockets       score  size ratio",
                          "A                 2       1.000       1.000",
                          "B                 2       0.833       1.000"])
        result = run_script(os.path.join(DATA_DIR, "pockets.tsv"), "--by-class", "nothing",
                            "--results", os.path.join(DATA_DIR, "results.tsv"))
        self.assertEqual(result.returncode, 1)
        self.assertIn("no numeric column nothing", result.stderr)

    def test_split_keeps_one_part(self):
        result = run_script(os.path.join(DATA_DIR, "pockets.tsv"), "--split", "test",
                            "--results", os.path.join(DATA_DIR, "results.tsv"))
        self.assertEqual(result.returncode, 1)
        self.assertIn("1 pockets in split test; at least two are needed", result.stderr)

    def test_refusals(self):
        cases = [  # arguments, part of the message
            (["missing.tsv"], "cannot read"),
            ([os.path.join(DATA_DIR, "results.tsv")], "no column 'seed'"),
            ([os.path.join(DATA_DIR, "pockets.tsv"), "--results",
              os.path.join(DATA_DIR, "pockets.tsv")], "no header line with the columns query"),
            ([os.path.join(DATA_DIR, "pockets.tsv"), "--seedsearch",
              os.path.join(DATA_DIR, "no-such-program")], "no seedsearch program"),
        ]
        for arguments, message in cases:
            with self.subTest(arguments=arguments):
                result = run_script(*arguments)
                self.assertEqual(result.returncode, 1)
                self.assertIn(message, result.stderr)
                self.assertEqual(result.stdout, "")


def group_rows(text):
    """{group: (pairs, positive, AUC, EF1, size AUC, size EF1, random AUC, random EF1)}
    of the groups section, or the note that stands in a row's place."""
    lines = text.splitlines()
    start = next(i for i, line in enumerate(lines) if line.startswith("by group of pairs"))
    rows = {}
    for line in lines[start + 2:]:
        name, rest = line[:line.index("  ")], line[line.index("  "):].strip()
        rows[name] = rest if rest.startswith("(") else tuple(rest.split())
    return rows


class GroupsOfPairs(unittest.TestCase):
    """proteins.tsv: a1, a2 (class A) of protein P1; b1 (B) and u1 (unrelated) of P2;
    b2 (B) of P3. proteins_results.tsv gives seed counts 10 10 10 5 8, so the pairs
    with b2 sit at a ratio of exactly 0.5 (and 0.625 with u1), those with u1 at 0.8,
    the rest at 1."""

    def run_groups(self, pockets, results, *options):
        result = run_script(os.path.join(DATA_DIR, pockets), "--results",
                            os.path.join(DATA_DIR, results), *options)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout, group_rows(result.stdout)

    def test_figures_of_each_group_by_hand(self):
        text, rows = self.run_groups("proteins.tsv", "proteins_results.tsv")
        self.assertEqual(rows, {
            # (a1,a2) 0.9 beats 7 of 8 negatives, (b1,b2) 0.5 beats 5: 12/16.
            "all pairs": ("10", "2", "0.750", "0.000", "0.500", "1.667", "0.250", "0.000"),
            # Without (a1,a2) of P1 and (b1,u1) of P2: (b1,b2) beats 5 of 7 negatives;
            # by size it ties with two of them at 0.5 and beats none.
            "different proteins": ("8", "1", "0.714", "0.000", "0.143", "0.000", "0.000",
                                   "0.000"),
            "size ratio [0, 0.5)": ("0", "0", "-", "-", "-", "-", "-", "-"),
            # The lower edge belongs to the bin: (b1,b2), (a1,b2), (a2,b2) at 0.5 and
            # (b2,u1) at 0.625; 0.5 beats 0.4 and 0.05 but not 0.6.
            "size ratio [0.5, 0.7)": ("4", "1", "0.667", "0.000", "0.333", "0.000", "0.000",
                                      "0.000"),
            "size ratio [0.7, 0.85)": ("3", "0", "-", "-", "-", "-", "-", "-"),
            # A ratio of 1 closes the last bin; its three pairs tie by size, so the top
            # pair holds a third of the one positive, the bin's own rate.
            "size ratio [0.85, 1]": ("3", "1", "0.500", "0.000", "0.500", "1.000", "0.000",
                                     "0.000"),
        })
        # The whole set's figures are those of the table above the groups.
        score = report_rows(text)["score"]
        self.assertEqual(rows["all pairs"][2:4], score[1:3])

    def test_other_column_and_old_tables(self):
        # The first set's table has no protein column: the row says so; the pair
        # missing from the results has no size ratio and lies in no bin.
        _, rows = self.run_groups("pockets.tsv", "results.tsv", "--column", "AVG")
        self.assertEqual(rows["different proteins"], "(the pocket table has no protein column)")
        self.assertEqual(rows["all pairs"][:4], ("10", "2", "1.000", "5.000"))
        bins = [row for name, row in rows.items() if name.startswith("size ratio")]
        self.assertEqual(sum(int(row[0]) for row in bins), 9)

    def test_refusals(self):
        result = run_script(os.path.join(DATA_DIR, "pockets.tsv"), "--results",
                            os.path.join(DATA_DIR, "results.tsv"), "--column", "nothing")
        self.assertEqual(result.returncode, 1)
        self.assertIn("no numeric column nothing", result.stderr)
        with tempfile.TemporaryDirectory() as work:
            table = os.path.join(work, "pockets.tsv")
            with open(table, "w", encoding="utf-8") as handle:
                handle.write("seed\tclass\tprotein\n%s\tA\tP1\n%s\tA\t\n"
                             % (os.path.abspath(os.path.join(DATA_DIR, "a1.seeds")),
                                os.path.abspath(os.path.join(DATA_DIR, "a2.seeds"))))
            result = run_script(table, "--results", os.path.join(DATA_DIR, "results.tsv"))
        self.assertEqual(result.returncode, 1)
        self.assertIn("pockets.tsv:3: empty protein", result.stderr)


class TurnedCopies(unittest.TestCase):
    """turned.tsv: a1 (A) and b1 (B) of protein P1, u1 (unrelated) of P3; a2 is a copy
    of a1 and b2 of b1, of their originals' class and protein (turned_results.tsv)."""

    def test_copies_are_measured_apart_by_hand(self):
        result = run_script(os.path.join(DATA_DIR, "turned.tsv"), "--results",
                            os.path.join(DATA_DIR, "turned_results.tsv"))
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.splitlines()
        # The copies stay out of the AUC tables: three pockets, no pair of one class.
        self.assertEqual(lines[0], "pockets: 3 in 2 classes and 1 unrelated; pairs: 3, of one "
                                   "class: 0")
        start = next(i for i, line in enumerate(lines) if line.startswith("turned copies"))
        self.assertEqual([line.split() for line in lines[start + 2:start + 4]], [
            # a2: its original 0.8 beats b1 0.75 and u1 0.6 (the copy b2, at 0.9, is
            # no pocket of the set); b1 is of P1 like a1, so the best unrelated is u1.
            ["a2", "a1", "0.800", "1", "b1", "0.750", "u1", "0.600"],
            # b2: u1 ties with its original at 0.7, and a tie ranks the original second.
            ["b2", "b1", "0.700", "2", "u1", "0.700", "u1", "0.700"]])
        self.assertEqual(lines[start + 4], "copies: 2, original ranked first: 1; median score "
                         "to the original 0.750, of the best other 0.725, of the best "
                         "unrelated 0.650")

    def test_refusals(self):
        with open(os.path.join(DATA_DIR, "turned.tsv"), encoding="utf-8") as handle:
            text = handle.read()
        cases = [  # edited table, part of the message
            (text.replace("\ta2\tP1\ta1", "\ta2\tP1\tz9"), ":3: original z9 is no pocket"),
            (text.replace("\tb2\tP1\tb1", "\tb2\tP1\ta2"), ":5: original a2 is no pocket"),
            (text.replace("\tname\t", "\tlabel\t"), "no column 'name'"),
        ]
        for table, message in cases:
            with self.subTest(message=message), tempfile.TemporaryDirectory() as work:
                path = os.path.join(work, "pockets.tsv")
                # the seed files stay in the fixture folder
                with open(path, "w", encoding="utf-8") as handle:
                    handle.write("\n".join(
                        line if i == 0 else os.path.join(os.path.abspath(DATA_DIR), line)
                        for i, line in enumerate(table.splitlines())) + "\n")
                result = run_script(path, "--results",
                                    os.path.join(DATA_DIR, "turned_results.tsv"))
                self.assertEqual(result.returncode, 1)
                self.assertIn(message, result.stderr)


class WholeScriptWithSeedsearch(unittest.TestCase):
    """The tiny set through seedsearch: a1/a2 and b1/b2 are near copies, u1 is unlike
    both, so the pocket score must put both pairs of one class first."""

    def test_classes_rank_first(self):
        result = run_script(os.path.join(DATA_DIR, "pockets.tsv"), "--seedsearch", SEEDSEARCH)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(result.stdout.startswith("pockets: 5 in 2 classes and 1 unrelated; "
                                                 "pairs: 10, of one class: 2\n"), result.stdout)
        rows = report_rows(result.stdout)
        self.assertEqual(rows["score"][:2], ("higher", "1.000"))
        self.assertEqual(rows["score"][2], "5.000")
        self.assertEqual(rows["AVG"][:2], ("lower", "1.000"))

    def test_arguments_after_the_separator_reach_seedsearch(self):
        # With a threshold no pair score falls below, no pocket scores above another.
        result = run_script(os.path.join(DATA_DIR, "pockets.tsv"), "--seedsearch", SEEDSEARCH,
                            "--", "--threshold", "1e-9")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(report_rows(result.stdout)["score"][:2], ("higher", "0.500"))


if __name__ == "__main__":
    if SEEDSEARCH is not None:
        if not os.access(SEEDSEARCH, os.X_OK):
            print("SKIPPED: no seedsearch program at %s" % SEEDSEARCH)
            sys.exit(77)
        suite = unittest.defaultTestLoader.loadTestsFromTestCase(WholeScriptWithSeedsearch)
    else:
        suite = unittest.TestSuite(unittest.defaultTestLoader.loadTestsFromTestCase(case)
                                   for case in (Measures, WholeScriptOnResults,
                                                GroupsOfPairs, TurnedCopies))
    sys.exit(0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1)
