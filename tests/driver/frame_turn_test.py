#!/usr/bin/env python3
"""seeddesc on the FKBP12 DMSO example and on copies of it turned by a quarter
turn about each axis and mirrored, exactly (bench/turned_example.py), run with
-si 1 -vis -d -q: without -l, with -l, and with -l -lsc, whose one view point,
the ligand's centre, lies on the grid point in the middle of the maps. Every
seed of one run has its counterpart at the turned grid point in the other, and
everything the seed carries agrees, integers exactly and printed numbers to
1e-9 relative (with a floor of 1). The selection by interval samples the grid
in its scan order and stays so: the few seeds it leaves over at the end of its
list may lack a counterpart. The maps are cut to a cube around their centre,
the ligand's centre, so that the whole surface of the run without -l stays
small.

  frame_turn_test.py SEEDDESC EXAMPLES_DIR BENCH_DIR WORK_DIR
"""
import os
import re
import shutil
import subprocess
import sys

HALF = 12  # the cut maps have 2 * HALF + 1 points a side
KINDS = ('x', 'y', 'z', 'mirror')
TOLERANCE = 1e-9


def cut_maps(src, dst, turned_example):
    """The maps of `src` cut to the middle (2 HALF + 1)^3 points, origin moved."""
    for name in ('protein_smol', 'protein_pot'):
        head, values, tail, counts, origin, delta = turned_example.read_dx(f'{src}/{name}.dx')
        n, m = counts[0], 2 * HALF + 1
        first = (n - 1) // 2 - HALF
        cut = [values[((first + a) * n + first + b) * n + first + c]
               for a in range(m) for b in range(m) for c in range(m)]
        text = '\n'.join(head)
        text = re.sub(r'counts \d+ \d+ \d+', f'counts {m} {m} {m}', text)
        text = re.sub(r'items \d+', f'items {m ** 3}', text)
        text = re.sub(r'origin \S+ \S+ \S+', 'origin ' + ' '.join('%e' % (o + first * delta) for o in origin), text)
        body = [' '.join(cut[k:k + 3]) for k in range(0, len(cut), 3)]
        with open(f'{dst}/{name}.dx', 'w') as f:
            f.write('\n'.join([text] + body + tail))


def parse_seeds(path):
    """Seeds of a labelled seed file as dicts: label -> fields or lines."""
    with open(path) as f:
        lines = f.read().split('\n')
    seeds, k = [], 2
    counted = {'Pro: ': None, 'ProInvs: ': None, 'cAtom: ': None, 'cRes: ': None}
    while k < len(lines):
        line = lines[k]
        k += 1
        if line.startswith('SeedNum: '):
            seeds.append({})
            continue
        if not line.strip():
            continue
        label = next((lab for lab in counted if line.startswith(lab)), None)
        if label:
            n = int(line[len(label):])
            seeds[-1][label.strip()] = [lines[k + i].split() for i in range(n)]
            k += n
        elif line.startswith('DbtwSeeds:'):
            seeds[-1]['DbtwSeeds:'] = lines[k].split()[1:]
            k += 1
        else:
            label, _, rest = line.partition(' ')
            seeds[-1][label] = rest.split()
    if len(seeds) != int(lines[0].split(':')[1]):
        raise SystemExit(f'{path}: {len(seeds)} seeds read, {lines[0]} said')
    return seeds


def close(a, b):
    x, y = float(a), float(b)
    return abs(x - y) <= TOLERANCE * max(abs(x), abs(y), 1.0)


def compare(given, turned, kind, n, centre, turned_example, what):
    """Differences between two runs' seeds, as text lines, and the counts of
    seeds without a counterpart. `given` and `turned` are (seeds, count left
    over by the selection by interval)."""
    (a_seeds, a_dropped), (b_seeds, b_dropped) = given, turned
    to = turned_example.index_map(kind, n)
    at = {tuple(int(v) for v in s['ABC:']): i for i, s in enumerate(b_seeds)}
    partner = [at.get(to(*(int(v) for v in s['ABC:']))) for s in a_seeds]
    errors = []
    # The selection by interval stops while a few seeds are left, the last
    # ones in list order, and the list follows the grid's scan: those seeds
    # alone may lack a counterpart.
    alone_a = [i for i, j in enumerate(partner) if j is None]
    alone_b = len(b_seeds) - (len(a_seeds) - len(alone_a))
    if len(alone_a) > b_dropped or alone_b > a_dropped:
        errors.append(f'{what}: {len(alone_a)} and {alone_b} seeds without a counterpart, '
                      f'{a_dropped} and {b_dropped} left by the selection by interval')
    vec = {'x': lambda x, y, z: (x, -z, y), 'y': lambda x, y, z: (z, y, -x),
           'z': lambda x, y, z: (-y, x, z), 'mirror': lambda x, y, z: (-x, y, z)}[kind]
    matched = [i for i, j in enumerate(partner) if j is not None]
    for i in matched:
        s, t = a_seeds[i], b_seeds[partner[i]]
        where = f'{what}: seed {i} at {" ".join(s["ABC:"])}'
        for seed in (s, t):
            a, b, c = (int(v) for v in seed['ABC:'])
            if int(seed['index:'][0]) != (a * n + b) * n + c:
                errors.append(f'{where}: index {seed["index:"]} is not that of {seed["ABC:"]}')
        for label in ('XYZ:', 'EXYZ:'):
            moved = [c + v for c, v in zip(centre, vec(*(float(p) - c for p, c in zip(s[label], centre))))]
            if any(abs(m - float(q)) > 2e-3 for m, q in zip(moved, t[label])):
                errors.append(f'{where}: {label} {s[label]} turns to {moved}, read {t[label]}')
        for label in ('Pro:', 'ProInvs:', 'HBDA:', 'nAROM:', 'visHist:', 'cAtom:', 'cRes:'):
            va, vb = _flat(s.get(label)), _flat(t.get(label))
            if (va is None) != (vb is None) or (va is not None and len(va) != len(vb)):
                errors.append(f'{where}: {label} has {va and len(va)} and {vb and len(vb)} fields')
                continue
            for k, (x, y) in enumerate(zip(va or [], vb or [])):
                if not (close(x, y) if _number(x) and _number(y) else x == y):
                    errors.append(f'{where}: {label} field {k} reads {x} and {y}')
                    break
        da, db = s['DbtwSeeds:'], t['DbtwSeeds:']
        for k in matched:
            if not close(da[k], db[partner[k]]):
                errors.append(f'{where}: surface distance to seed {k} reads {da[k]} and {db[partner[k]]}')
                break
    return errors, len(alone_a), alone_b


def _flat(value):
    """The fields of a label, the lines of a counted block joined."""
    if value is None:
        return None
    return [v for row in value for v in row] if value and isinstance(value[0], list) else value


def _number(token):
    try:
        float(token)
        return True
    except ValueError:
        return False


def main():
    if len(sys.argv) != 5:
        raise SystemExit(__doc__)
    seeddesc, examples, bench, work = sys.argv[1:5]
    sys.path.insert(0, bench)
    import turned_example
    example = f'{examples}/fkbp_1d7h_dmso'
    shutil.rmtree(work, ignore_errors=True)
    given = f'{work}/given'
    os.makedirs(given)
    for name in ('protein.mol2', 'protein.pqr', 'ligand.pdb'):
        shutil.copy(f'{example}/{name}', given)
    cut_maps(example, given, turned_example)
    copies = {'id': given}
    for kind in KINDS:
        copies[kind] = f'{work}/turned_{kind}'
        turned_example.turn(given, copies[kind], kind)
    _, _, _, counts, origin, delta = turned_example.read_dx(f'{given}/protein_smol.dx')
    n = counts[0]
    centre = [round((o + (n - 1) / 2 * delta) * 1000) / 1000 for o in origin]

    failures = []
    modes = {'whole': [], 'pocket': ['-l'], 'centre': ['-l', '-lsc']}
    for mode, switches in modes.items():
        runs = {}
        for kind, folder in copies.items():
            out = f'{folder}/{mode}'
            args = [seeddesc, '-s', f'{folder}/protein_smol.dx', '-d', f'{folder}/protein_pot.dx',
                    '-mol2', f'{folder}/protein.mol2', '-q', f'{folder}/protein.pqr', '-si', '1', '-vis',
                    '-o', out]
            if switches:
                args += ['-l', f'{folder}/ligand.pdb'] + switches[1:]
            done = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            if done.returncode != 0:
                raise SystemExit(f'{" ".join(args)} ended with {done.returncode}:\n{done.stdout[-2000:]}')
            dropped = re.search(r'REDUCE SEED SIZE FROM: (\d+)\s+TO: (\d+)', done.stdout)
            if not dropped:
                raise SystemExit(f'{" ".join(args)} did not report its selection by interval')
            runs[kind] = (parse_seeds(out + '.seed'), int(dropped.group(1)) - int(dropped.group(2)))
        what = ' '.join(switches) or 'without -l'
        print(f'{what}: {len(runs["id"][0])} seeds')
        for kind in KINDS:
            errors, alone_a, alone_b = compare(runs['id'], runs[kind], kind, n, centre, turned_example,
                                               f'{kind} {what}')
            print(f'  turned {kind}: {len(errors)} differences; without a counterpart {alone_a} and {alone_b}, '
                  f'left over by the selection by interval {runs["id"][1]} and {runs[kind][1]}')
            failures += errors
    for line in failures[:40]:
        print(line)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
