#!/usr/bin/python3
"""The background behind seedsearch --significance, and how well it holds.

  fit_score_background.py POCKETS_TSV ALL_PAIRS_TSV [--fit-split dev]

POCKETS_TSV is the table scripts/devset writes (seed, class, split, name);
ALL_PAIRS_TSV the table of `seedsearch --all` on those seed files at the
default score (with --significance it also checks the program's p_value
column against this script's). Unrelated pairs are pairs of two pockets of
one split whose classes differ (the class '-' matches none). On the unrelated
pairs of the fit split it fits score = intercept + slope * r by least squares,
r the ratio of the two seed counts (smaller over larger), and the spread as
the standard deviation of the residuals; it prints the three numbers and, for
every split, the fraction of unrelated pairs whose upper normal tail p lies
below 0.01 and 0.05 (the calibration: about 1 % and 5 % when the background
holds; on the fit split itself this is not a held-out figure), and the ROC
AUC of ranking by p next to ranking by the score.
"""
import argparse
import csv
import math
import os
import statistics


def read_pockets(path):
    with open(path, newline='') as f:
        rows = list(csv.DictReader(f, delimiter='\t'))
    folder = os.path.dirname(os.path.abspath(path))
    return {os.path.normpath(os.path.join(folder, row['seed'])): row for row in rows}


def pocket_of(pockets, shown):
    """The pocket a result row names: by its seed file's path, or by the pocket's name."""
    found = pockets.get(os.path.normpath(os.path.abspath(shown)))
    if found is None:
        found = next((row for row in pockets.values() if row.get('name') == os.path.basename(shown)), None)
    if found is None:
        raise SystemExit(f'the results name a pocket {shown} that the pocket table does not list')
    return found


def read_pairs(path, pockets):
    with open(path, newline='') as f:
        # The table may open with a comment line naming the columns' directions.
        rows = list(csv.DictReader((line for line in f if not line.startswith('#')), delimiter='\t'))
    pairs = []
    for row in rows:
        a, b = pocket_of(pockets, row['query']), pocket_of(pockets, row['target'])
        if a['split'] != b['split']:
            continue
        n1, n2 = int(row['seeds_query']), int(row['seeds_target'])
        pairs.append({
            'split': a['split'],
            'score': float(row['score']),
            'ratio': min(n1, n2) / max(n1, n2) if max(n1, n2) > 0 else 0.0,
            'related': a['class'] == b['class'] and a['class'] != '-',
            'program_p': float(row['p_value']) if 'p_value' in row else None,
        })
    return pairs


def fit(pairs):
    x = [p['ratio'] for p in pairs]
    y = [p['score'] for p in pairs]
    mx, my = statistics.fmean(x), statistics.fmean(y)
    slope = sum((a - mx) * (b - my) for a, b in zip(x, y)) / sum((a - mx) ** 2 for a in x)
    intercept = my - slope * mx
    spread = statistics.pstdev([b - (intercept + slope * a) for a, b in zip(x, y)])
    return intercept, slope, spread


def p_value(pair, intercept, slope, spread):
    if pair['score'] <= 0:
        return 1.0
    z = (pair['score'] - (intercept + slope * pair['ratio'])) / spread
    return 0.5 * math.erfc(z / math.sqrt(2))


def auc(pairs, key, higher):
    positives = [key(p) for p in pairs if p['related']]
    negatives = [key(p) for p in pairs if not p['related']]
    if not positives or not negatives:
        return float('nan')
    wins = sum((a > b if higher else a < b) + 0.5 * (a == b) for a in positives for b in negatives)
    return wins / len(positives) / len(negatives)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('pockets')
    parser.add_argument('pairs')
    parser.add_argument('--fit-split', default='dev')
    args = parser.parse_args()
    pairs = read_pairs(args.pairs, read_pockets(args.pockets))
    unrelated = [p for p in pairs if p['split'] == args.fit_split and not p['related']]
    intercept, slope, spread = fit(unrelated)
    print(f'fitted on {len(unrelated)} unrelated pairs of {args.fit_split}: '
          f'intercept {intercept:.6g} slope {slope:.6g} spread {spread:.6g}')
    for split in sorted({p['split'] for p in pairs}):
        part = [p for p in pairs if p['split'] == split]
        for p in part:
            p['p'] = p_value(p, intercept, slope, spread)
        negatives = [p for p in part if not p['related']]
        below = {t: sum(p['p'] < t for p in negatives) for t in (0.01, 0.05)}
        print(f'{split}: {len(part)} pairs, {len(part) - len(negatives)} related; unrelated below p 0.01: '
              f'{below[0.01]} of {len(negatives)} ({100 * below[0.01] / len(negatives):.2f} %), below 0.05: '
              f'{below[0.05]} ({100 * below[0.05] / len(negatives):.2f} %); ROC AUC by p '
              f'{auc(part, lambda p: p["p"], False):.3f}, by score {auc(part, lambda p: p["score"], True):.3f}, '
              f'by size ratio {auc(part, lambda p: p["ratio"], True):.3f}')
        checked = [p for p in part if p['program_p'] is not None]
        if checked:
            worst = max(abs(p['program_p'] - p['p']) for p in checked)
            print(f'{split}: largest difference to the program\'s p_value {worst:.3g}')


if __name__ == '__main__':
    main()
