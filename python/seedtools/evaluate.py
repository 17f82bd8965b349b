"""How well seedsearch's columns tell pockets of one class from unrelated ones.

Reads a table of pockets (a header line naming at least the columns `seed` and
`class`; tab-separated), runs `seedsearch --all` on them (every unordered pair
once) and prints, for every numeric column of its output, the ROC AUC and the
enrichment factors at 1 % and 5 % of the ranked pairs, next to two baselines:
the ratio of the two pockets' seed counts (smaller over larger) and a random
score from a fixed seed.

A pair is positive when both pockets have the same class; the class `-` marks
an unrelated pocket, which is positive with none. With a `split` column,
--split keeps the pockets of one part (the others are not compared at all).

After that table, the AUC and EF1% of one column (--column, the score by default)
and of both baselines within groups of pairs, each with its number of pairs and
of positive pairs: all pairs, pairs of two different proteins (with a `protein`
column naming each pocket's protein), and pairs within bins of the size ratio.

A pocket whose `original` column names another pocket (by its `name` column) is
that pocket again in another frame: copies stay out of the figures above and are
measured on their own, each by its score to its original, the original's rank
among all the copy's hits, and the copy's best score to any other pocket and to
an unrelated one (another class and another protein).
"""

import argparse
import csv
import math
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile

from .version import add_version_option

# Columns that grow with the dissimilarity of the two pockets; every other numeric
# column is taken to grow with their similarity. AVG and the avgRP figures average
# pair scores, which are distances; SUM adds them up and, like AVG, is 999 when no
# pair is accepted; a larger rmsd is a worse superposition.
LOWER_IS_SIMILAR = {"AVG", "SUM", "avgRP", "navgRP", "rmsd", "p_value"}
# Not scores: the place in the ranking and the sizes of the pockets.
NOT_SCORES = {"query", "target", "rank", "seeds_query", "seeds_target"}
# The repository this module lies in (python/seedtools/ under it).
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SIZE_BASELINE = "size ratio (baseline)"
# Edges of the size-ratio bins; each bin holds its lower edge, the last also 1.
# Near 1 the size baseline can no longer tell pairs apart, so the bins show
# what the score adds where size says nothing.
RATIO_EDGES = (0.0, 0.5, 0.7, 0.85, 1.0)
RANDOM_BASELINE = "random (baseline)"


class EvaluateError(Exception):
    """A failure with the message to show."""


# ---- measures ---------------------------------------------------------------------

def roc_auc(values, labels, higher_is_similar=True):
    """Probability that a random positive ranks above a random negative, ties counted
    one half (the Mann-Whitney statistic). None where a class of pairs is empty."""
    sign = 1.0 if higher_is_similar else -1.0
    ranked = sorted((sign * value, label) for value, label in zip(values, labels))
    positives = sum(1 for label in labels if label)
    negatives = len(labels) - positives
    if positives == 0 or negatives == 0:
        return None
    wins = 0.0
    negatives_below = 0
    i = 0
    while i < len(ranked):
        j = i
        while j < len(ranked) and ranked[j][0] == ranked[i][0]:
            j += 1
        tied_positives = sum(1 for _, label in ranked[i:j] if label)
        tied_negatives = (j - i) - tied_positives
        wins += tied_positives * (negatives_below + 0.5 * tied_negatives)
        negatives_below += tied_negatives
        i = j
    return wins / (positives * negatives)


def enrichment(values, labels, percent, higher_is_similar=True):
    """Fraction of positives among the top `percent` % of the pairs (at least one pair)
    over their fraction among all pairs. Pairs tied across the cut count in proportion,
    so the order of ties never matters. None without positives."""
    total = len(values)
    positives = sum(1 for label in labels if label)
    if total == 0 or positives == 0:
        return None
    top = max(1, int(round(total * percent / 100.0)))
    sign = 1.0 if higher_is_similar else -1.0
    ranked = sorted(((-sign * value, label) for value, label in zip(values, labels)),
                    key=lambda item: item[0])
    found = 0.0
    taken = 0
    i = 0
    while i < total and taken < top:
        j = i
        while j < total and ranked[j][0] == ranked[i][0]:
            j += 1
        group = j - i
        group_positives = sum(1 for _, label in ranked[i:j] if label)
        share = min(group, top - taken)
        found += group_positives * share / group
        taken += share
        i = j
    return (found / top) / (positives / total)


# ---- input ------------------------------------------------------------------------

def read_pockets(path, split):
    """[(seed path, class)] of the pocket table, in its order, the protein of each
    pocket in that order (None for a table without a protein column), and the
    pockets' names and originals ({copy index: original index}; empty without an
    original column)."""
    try:
        with open(path, encoding="utf-8", newline="") as handle:
            # seedsearch writes the columns' directions as a '#' line above the header
            rows = list(csv.reader((line for line in handle if not line.startswith("#")),
                                   delimiter="\t"))
    except OSError as error:
        raise EvaluateError("cannot read %s: %s" % (path, error.strerror))
    rows = [row for row in rows if row and not row[0].startswith("#")]
    if not rows:
        raise EvaluateError("%s: empty pocket table" % path)
    header = rows[0]
    needed = ("seed", "class") + (("split",) if split else ()) + \
        (("name",) if "original" in header else ())
    for column in needed:
        if column not in header:
            raise EvaluateError("%s: the header line has no column %r (it has: %s)"
                                % (path, column, " ".join(header)))
    base = os.path.dirname(os.path.abspath(path))
    pockets = []
    proteins = [] if "protein" in header else None
    names, wanted = [], {}
    for number, row in enumerate(rows[1:], 2):
        if len(row) != len(header):
            raise EvaluateError("%s:%d: %d columns, the header has %d"
                                % (path, number, len(row), len(header)))
        cells = dict(zip(header, row))
        if split and cells["split"] != split:
            continue
        seed = os.path.join(base, cells["seed"])
        if not os.path.isfile(seed):
            raise EvaluateError("%s:%d: no seed file %s" % (path, number, seed))
        if proteins is not None:
            if not cells["protein"].strip():
                raise EvaluateError("%s:%d: empty protein" % (path, number))
            proteins.append(cells["protein"])
        if cells.get("original", "-") != "-":
            wanted[len(pockets)] = (cells["original"], number)
        names.append(cells.get("name") or os.path.basename(os.path.dirname(seed)) or seed)
        pockets.append((seed, cells["class"]))
    index_of = {name: index for index, name in enumerate(names)}
    originals = {}
    for copy, (original, number) in wanted.items():
        if original not in index_of or index_of[original] in wanted:
            raise EvaluateError("%s:%d: original %s is no pocket of the table%s, or a copy"
                                % (path, number, original,
                                   " in split %s" % split if split else ""))
        originals[copy] = index_of[original]
    if len(pockets) - len(originals) < 2:
        raise EvaluateError("%s: %d pockets%s; at least two are needed"
                            % (path, len(pockets) - len(originals),
                               " in split %s" % split if split else ""))
    return pockets, proteins, names, originals


def is_positive(class_a, class_b):
    return class_a == class_b and class_a != "-"


def number_or_none(text):
    """The number of a cell, NaN included (no value for that pair); None for text."""
    try:
        return float(text)
    except ValueError:
        return None


def read_results(path, names):
    """Rows of a seedsearch TSV keyed by the unordered pair of pocket indices, and the
    numeric columns. `names` maps every name seedsearch may print to a pocket index."""
    try:
        with open(path, encoding="utf-8", newline="") as handle:
            # seedsearch writes the columns' directions as a '#' line above the header
            rows = list(csv.reader((line for line in handle if not line.startswith("#")),
                                   delimiter="\t"))
    except OSError as error:
        raise EvaluateError("cannot read %s: %s" % (path, error.strerror))
    if not rows or "query" not in rows[0] or "target" not in rows[0]:
        raise EvaluateError("%s: no header line with the columns query and target" % path)
    header = rows[0]
    columns = [name for name in header if name not in NOT_SCORES]
    results = {}
    for number, row in enumerate(rows[1:], 2):
        if len(row) != len(header):
            raise EvaluateError("%s:%d: %d columns, the header has %d"
                                % (path, number, len(row), len(header)))
        cells = dict(zip(header, row))
        try:
            pair = tuple(sorted((names[cells["query"]], names[cells["target"]])))
        except KeyError as error:
            raise EvaluateError("%s:%d: pocket %s is not in the pocket table"
                                % (path, number, error.args[0]))
        results[pair] = cells
    numeric = [name for name in columns
               if results and all(number_or_none(cells[name]) is not None
                                  for cells in results.values())]
    for cells in results.values():
        for name in numeric:
            cells[name] = number_or_none(cells[name])
    return results, numeric


# ---- running seedsearch -----------------------------------------------------------------

def default_seedsearch():
    return os.path.join(ROOT, "build", "seedsearch", "seedsearch")


def run_seedsearch(program, pockets, extra, work):
    """Runs seedsearch --all on the pockets; returns the output file and the names.
    Every pocket is linked into one folder under a name of its own, so that pockets
    whose files share a name (pocket.seed in many folders) stay apart."""
    if not os.access(program, os.X_OK):
        raise EvaluateError("no seedsearch program at %s (build it or give --seedsearch)"
                            % program)
    folder = os.path.join(work, "pockets")
    os.makedirs(folder)
    names = {}
    for index, (seed, _) in enumerate(pockets):
        stem = "p%03d_%s" % (index, os.path.basename(os.path.dirname(seed)) or "pocket")
        link = os.path.join(folder, stem + ".seed")
        os.symlink(seed, link)
        for name in (stem, stem + ".seed", link, os.path.abspath(link)):
            names[name] = index
    output = os.path.join(work, "results.tsv")
    # Every digit: rounded scores would tie pockets that the full ones order.
    command = [program, "--all", folder, "--top", "0", "--format", "tsv", "--digits", "0",
               "-o", output, "--no-progress"] + extra
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            stdin=subprocess.DEVNULL, text=True, errors="replace")
    if result.returncode != 0:
        raise EvaluateError("seedsearch failed with exit status %d:\n%s"
                            % (result.returncode, result.stdout.strip()))
    return output, names


def names_of_table(pockets):
    """Names by which a results file made outside this script may name the pockets."""
    names = {}
    for index, (seed, _) in enumerate(pockets):
        for name in (seed, os.path.basename(seed),
                     os.path.splitext(os.path.basename(seed))[0]):
            names.setdefault(name, index)
    return names


# ---- the report ---------------------------------------------------------------------

def seed_count(cells, key):
    value = number_or_none(cells.get(key, ""))
    if value is None or math.isnan(value):
        raise EvaluateError("the results have no numeric column %s, needed by the size "
                            "baseline" % key)
    return value


def all_pairs(pockets):
    return [(a, b) for a in range(len(pockets)) for b in range(a + 1, len(pockets))]


def column_values(pockets, results, numeric, random_seed):
    """[(column, higher is similar, value of every pair of all_pairs)], the baselines last.
    A pair missing from the results, or without a value (NaN, as the RMSD of a pair of
    pockets without matched seeds), takes a value below every pair that has one."""
    pairs = all_pairs(pockets)
    rows = []
    for column in numeric:
        higher = column not in LOWER_IS_SIMILAR
        worst = -math.inf if higher else math.inf
        values = []
        for pair in pairs:
            value = results[pair][column] if pair in results else math.nan
            values.append(worst if math.isnan(value) else value)
        rows.append((column, higher, values))
    sizes = []
    for pair in pairs:
        cells = results.get(pair)
        if cells is None:
            sizes.append(-math.inf)
            continue
        counts = sorted((seed_count(cells, "seeds_query"), seed_count(cells, "seeds_target")))
        sizes.append(counts[0] / counts[1] if counts[1] > 0 else 0.0)
    rows.append((SIZE_BASELINE, True, sizes))
    generator = random.Random(random_seed)
    rows.append((RANDOM_BASELINE, True, [generator.random() for _ in pairs]))
    return rows


def evaluate(pockets, results, numeric, random_seed):
    """[(column, orientation, AUC, EF 1 %, EF 5 %)] over every unordered pair of pockets,
    the number of pairs, of positive pairs and of pairs missing from the results."""
    pairs = all_pairs(pockets)
    labels = [is_positive(pockets[a][1], pockets[b][1]) for a, b in pairs]
    rows = column_values(pockets, results, numeric, random_seed)
    report = []
    for column, higher, values in rows:
        report.append((column, "higher" if higher else "lower",
                       roc_auc(values, labels, higher),
                       enrichment(values, labels, 1.0, higher),
                       enrichment(values, labels, 5.0, higher)))
    missing = sum(1 for pair in pairs if pair not in results)
    return report, len(pairs), sum(labels), missing


def class_aucs(pockets, results, numeric, random_seed, column):
    """{class: (pockets, AUC of `column`, AUC of the size baseline)} over the pairs that
    involve a pocket of the class: its pairs within against its pairs to the others."""
    pairs = all_pairs(pockets)
    rows = {name: (higher, values) for name, higher, values in
            column_values(pockets, results, numeric, random_seed)}
    if column not in rows:
        raise EvaluateError("no numeric column %s in the results (they have: %s)"
                            % (column, " ".join(numeric)))
    aucs = {}
    for label in sorted({label for _, label in pockets if label != "-"}):
        chosen = [i for i, (a, b) in enumerate(pairs)
                  if label in (pockets[a][1], pockets[b][1])]
        labels = [pockets[pairs[i][0]][1] == pockets[pairs[i][1]][1] for i in chosen]
        figures = []
        for name in (column, SIZE_BASELINE):
            higher, values = rows[name]
            figures.append(roc_auc([values[i] for i in chosen], labels, higher))
        aucs[label] = (sum(1 for _, other in pockets if other == label),) + tuple(figures)
    return aucs


def ratio_bin(ratio):
    """Index of the size-ratio bin that holds `ratio`; None for a pair without one."""
    if ratio is None or math.isnan(ratio) or ratio < RATIO_EDGES[0] or ratio > RATIO_EDGES[-1]:
        return None
    for index in range(len(RATIO_EDGES) - 1):
        if ratio < RATIO_EDGES[index + 1]:
            return index
    return len(RATIO_EDGES) - 2


def bin_name(index):
    low, high = RATIO_EDGES[index], RATIO_EDGES[index + 1]
    closing = "]" if index == len(RATIO_EDGES) - 2 else ")"
    return "size ratio [%g, %g%s" % (low, high, closing)


def group_figures(pockets, proteins, results, numeric, random_seed, column):
    """[(group, pairs, positive pairs, [(AUC, EF 1 %) of column, size, random])]:
    every pair, the pairs of two different proteins (None in place of the figures
    without proteins) and the pairs of each size-ratio bin (a pair missing from the
    results has no ratio and lies in no bin)."""
    pairs = all_pairs(pockets)
    labels = [is_positive(pockets[a][1], pockets[b][1]) for a, b in pairs]
    rows = {name: (higher, values) for name, higher, values in
            column_values(pockets, results, numeric, random_seed)}
    if column not in rows:
        raise EvaluateError("no numeric column %s in the results (they have: %s)"
                            % (column, " ".join(numeric)))
    ratios = rows[SIZE_BASELINE][1]
    groups = [("all pairs", list(range(len(pairs))))]
    if proteins is None:
        groups.append(("different proteins", None))
    else:
        groups.append(("different proteins", [i for i, (a, b) in enumerate(pairs)
                                              if proteins[a] != proteins[b]]))
    for index in range(len(RATIO_EDGES) - 1):
        groups.append((bin_name(index), [i for i, pair in enumerate(pairs)
                                         if pair in results and ratio_bin(ratios[i]) == index]))
    figures = []
    for name, chosen in groups:
        if chosen is None:
            figures.append((name, None, None, None))
            continue
        chosen_labels = [labels[i] for i in chosen]
        measures = []
        for row in (column, SIZE_BASELINE, RANDOM_BASELINE):
            higher, values = rows[row]
            chosen_values = [values[i] for i in chosen]
            measures.append((roc_auc(chosen_values, chosen_labels, higher),
                             enrichment(chosen_values, chosen_labels, 1.0, higher)))
        figures.append((name, len(chosen), sum(chosen_labels), measures))
    return figures


def without_copies(pockets, proteins, results, originals):
    """The pockets, proteins and results of every pocket that is no copy, renumbered."""
    kept = [i for i in range(len(pockets)) if i not in originals]
    new_index = {old: new for new, old in enumerate(kept)}
    kept_results = {(new_index[a], new_index[b]): cells for (a, b), cells in results.items()
                    if a in new_index and b in new_index}
    return ([pockets[i] for i in kept], None if proteins is None else
            [proteins[i] for i in kept], kept_results)


def frame_figures(pockets, proteins, names, originals, results, column):
    """[(copy, original, value to the original, the original's rank among the copy's
    hits, (name, value) of the best other pocket, (name, value) of the best unrelated
    one)] for every copy, among the pockets that are no copies. Ties count against the original: a rank of 1 means every
    other pocket scores strictly worse. A missing value (pair not in the results,
    NaN) is the worst; an unrelated pocket is of another class and another protein."""
    if results and column not in next(iter(results.values())):
        raise EvaluateError("no column %s in the results" % column)
    higher = column not in LOWER_IS_SIMILAR
    worst = -math.inf if higher else math.inf

    def value(a, b):
        cells = results.get((min(a, b), max(a, b)))
        number = number_or_none(str(cells[column])) if cells is not None else None
        return worst if number is None or math.isnan(number) else number

    def better(x, y):
        return x > y if higher else x < y

    figures = []
    for copy, original in sorted(originals.items()):
        own = value(copy, original)
        # Measured against the pockets of the set alone, as the AUC tables are: another
        # copy is a pocket of the set counted twice.
        others = [i for i in range(len(pockets)) if i not in (copy, original) and
                  i not in originals]
        rank = 1 + sum(1 for i in others if not better(own, value(copy, i)))
        best = best_of(others, lambda i: value(copy, i), better, worst)
        unrelated = [i for i in others if not is_positive(pockets[i][1], pockets[copy][1])
                     and (proteins is None or proteins[i] != proteins[copy])]
        best_unrelated = best_of(unrelated, lambda i: value(copy, i), better, worst)
        figures.append((names[copy], names[original], own, rank,
                        None if best is None else (names[best[0]], best[1]),
                        None if best_unrelated is None else
                        (names[best_unrelated[0]], best_unrelated[1])))
    return figures


def best_of(indices, value, better, worst):
    """(index, value) of the best, the first of equals; None for no index."""
    best = None
    for index in indices:
        number = value(index)
        if best is None or better(number, best[1]):
            best = (index, number)
    return best


def print_frame_figures(figures, column, out):
    out.write("\nturned copies: %s of each copy to its original, the original's rank among "
              "the copy's hits, and the best other and unrelated pocket\n" % column)
    header = ("copy", "original", column, "rank", "best other", column, "best unrelated",
              column)
    table = [header]
    for copy, original, own, rank, best, unrelated in figures:
        table.append((copy, original, figure(own), str(rank),
                      best[0] if best else "-", figure(best[1]) if best else "-",
                      unrelated[0] if unrelated else "-",
                      figure(unrelated[1]) if unrelated else "-"))
    widths = [max(len(row[i]) for row in table) for i in range(len(header))]
    for row in table:
        out.write("  ".join(cell.ljust(width) for cell, width in zip(row, widths)).rstrip()
                  + "\n")

    def median(values):
        finite = [v for v in values if v is not None and math.isfinite(v)]
        return figure(statistics.median(finite)) if finite else "-"

    out.write("copies: %d, original ranked first: %d; median %s to the original %s, "
              "of the best other %s, of the best unrelated %s\n"
              % (len(figures), sum(1 for f in figures if f[3] == 1), column,
                 median([f[2] for f in figures]),
                 median([f[4][1] if f[4] else None for f in figures]),
                 median([f[5][1] if f[5] else None for f in figures])))


def figure(value):
    return "-" if value is None or not math.isfinite(value) else "%.3f" % value


def print_report(pockets, report, pair_count, positive_count, missing, split, out):
    classes = sorted({label for _, label in pockets if label != "-"})
    unrelated = sum(1 for _, label in pockets if label == "-")
    out.write("pockets: %d%s in %d classes and %d unrelated; pairs: %d, of one class: %d"
              % (len(pockets), " (split %s)" % split if split else "", len(classes), unrelated,
                 pair_count, positive_count))
    out.write("; missing from the results: %d\n" % missing if missing else "\n")
    width = max(len("column"), max(len(row[0]) for row in report))
    out.write("%-*s  %-7s  %6s  %7s  %7s\n" % (width, "column", "similar", "AUC", "EF1%", "EF5%"))
    for column, orientation, auc, ef1, ef5 in report:
        out.write("%-*s  %-7s  %6s  %7s  %7s\n"
                  % (width, column, orientation, figure(auc), figure(ef1), figure(ef5)))


def print_class_aucs(aucs, column, out):
    out.write("\nby class (pairs with a pocket of the class)\n")
    out.write("%-10s  %7s  %10s  %10s\n" % ("class", "pockets", column[:10], "size ratio"))
    for label, (count, auc, size_auc) in aucs.items():
        out.write("%-10s  %7d  %10s  %10s\n" % (label, count, figure(auc), figure(size_auc)))


def print_group_figures(figures, column, out):
    out.write("\nby group of pairs: AUC and EF1%% of %s next to the baselines\n" % column)
    width = max(len(name) for name, _, _, _ in figures)
    wide = max(6, len(column))
    out.write("%-*s  %6s  %8s  %*s  %7s  %6s  %7s  %6s  %7s\n"
              % (width, "group", "pairs", "positive", wide, column, "EF1%", "size", "EF1%",
                 "random", "EF1%"))
    for name, count, positives, measures in figures:
        if measures is None:
            out.write("%-*s  (the pocket table has no protein column)\n" % (width, name))
            continue
        cells = [figure(value) for pair in measures for value in pair]
        out.write("%-*s  %6d  %8d  %*s  %7s  %6s  %7s  %6s  %7s\n"
                  % ((width, name, count, positives, wide) + tuple(cells)))


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        prog="evaluate", usage="%(prog)s [options] POCKETS_TSV [-- SEEDSEARCH_ARGS]",
        description=__doc__.split("\n\n", 1)[0],
        epilog=__doc__.split("\n\n", 1)[1] +
        "\nArguments after -- go to seedsearch as they are (for instance -- --threshold 0.8)."
        "\nExit status: 0 done, 1 failed.", formatter_class=argparse.RawDescriptionHelpFormatter)
    add_version_option(parser)
    parser.add_argument("pockets", metavar="POCKETS_TSV", help="table of pockets")
    parser.add_argument("--seedsearch", help="the seedsearch program (default: build/seedsearch/"
                                             "seedsearch of this repository)")
    parser.add_argument("--results", metavar="TSV", help="take this seedsearch --all output "
                        "instead of running seedsearch")
    parser.add_argument("--split", help="keep the pockets whose split column says this")
    parser.add_argument("--random-seed", type=int, default=17,
                        help="seed of the random baseline (default %(default)s)")
    parser.add_argument("--keep", metavar="TSV", help="copy seedsearch's output here")
    parser.add_argument("--column", default="score",
                        help="the column measured within groups of pairs (default %(default)s)")
    parser.add_argument("--by-class", metavar="COLUMN",
                        help="also the AUC of COLUMN and of the size baseline for each class")
    # Split by hand: argparse does not give the arguments after -- to a second
    # positional once the first has been read.
    extra = argv[argv.index("--") + 1:] if "--" in argv else []
    args = parser.parse_args(argv[:argv.index("--")] if "--" in argv else argv)
    args.extra = extra
    return args


def main(argv):
    args = parse_arguments(argv)
    try:
        pockets, proteins, names, originals = read_pockets(args.pockets, args.split)
        with tempfile.TemporaryDirectory(prefix="evaluate-") as work:
            if args.results:
                output, lookup = args.results, names_of_table(pockets)
            else:
                output, lookup = run_seedsearch(os.path.abspath(args.seedsearch or
                                                                default_seedsearch()),
                                                pockets, args.extra, work)
                if args.keep:
                    shutil.copyfile(output, args.keep)
            results, numeric = read_results(output, lookup)
        frames = frame_figures(pockets, proteins, names, originals, results, args.column) \
            if originals else None
        pockets, proteins, results = without_copies(pockets, proteins, results, originals)
        report, pair_count, positive_count, missing = evaluate(pockets, results, numeric,
                                                               args.random_seed)
        aucs = class_aucs(pockets, results, numeric, args.random_seed, args.by_class) \
            if args.by_class else None
        groups = group_figures(pockets, proteins, results, numeric, args.random_seed,
                               args.column)
    except EvaluateError as error:
        print("evaluate: %s" % error, file=sys.stderr)
        return 1
    print_report(pockets, report, pair_count, positive_count, missing, args.split, sys.stdout)
    if aucs is not None:
        print_class_aucs(aucs, args.by_class, sys.stdout)
    print_group_figures(groups, args.column, sys.stdout)
    if frames is not None:
        print_frame_figures(frames, args.column, sys.stdout)
    return 0
