#!/usr/bin/python3
"""How much the seed file of an example changes when its input is turned.

  turned_example.py turn SRC DST KIND
      writes the example in folder SRC (protein_smol.dx[.gz], protein_pot.dx[.gz],
      protein.mol2, protein.pqr, ligand.pdb) to DST turned by a quarter turn
      about the grid centre (KIND x, y or z) or mirrored (KIND mirror), exactly:
      map indices are permuted and atoms turned in thousandths of an Angstrom,
      so turned grid points fall on grid points.
  turned_example.py compare A.seed B.seed KIND
      matches the seeds of two labelled seed files by their turned grid index
      and prints, per invariant block, the median and 95th percentile of the
      relative change of the matched seeds' invariants (relative to the larger
      of the two values, with a floor of 1e-6 of the block's largest value).
"""
import gzip
import re
import sys


def opened(path):
    for name in (path, path + '.gz'):
        try:
            return (gzip.open if name.endswith('.gz') else open)(name, 'rt')
        except FileNotFoundError:
            continue
    raise SystemExit('cannot open ' + path)


def index_map(kind, n):
    """Where grid index (i, j, k) goes, for a cubic grid of n points a side."""
    return {
        'id': lambda i, j, k: (i, j, k),
        'x': lambda i, j, k: (i, n - 1 - k, j),
        'y': lambda i, j, k: (k, j, n - 1 - i),
        'z': lambda i, j, k: (n - 1 - j, i, k),
        'mirror': lambda i, j, k: (n - 1 - i, j, k),
    }[kind]


def read_dx(path):
    head, values, tail = [], [], []
    with opened(path) as f:
        lines = f.read().split('\n')
    i = 0
    while not lines[i].startswith('object 3'):
        head.append(lines[i])
        i += 1
    head.append(lines[i])
    counts = [int(v) for v in re.search(r'counts (\d+) (\d+) (\d+)', '\n'.join(head)).groups()]
    origin = [float(v) for v in re.search(r'origin (\S+) (\S+) (\S+)', '\n'.join(head)).groups()]
    delta = float(re.search(r'delta (\S+)', '\n'.join(head)).group(1))
    i += 1
    total = counts[0] * counts[1] * counts[2]
    while len(values) < total:
        values.extend(lines[i].split())
        i += 1
    return head, values, lines[i:], counts, origin, delta


def turn(src, dst, kind):
    import os
    os.makedirs(dst, exist_ok=True)
    centre = None
    for m in ('smol', 'pot'):
        head, values, tail, counts, origin, delta = read_dx(f'{src}/protein_{m}.dx')
        n = counts[0]
        if counts != [n, n, n]:
            raise SystemExit('a quarter turn needs a cubic grid')
        centre = [round((o + (n - 1) / 2 * delta) * 1000) for o in origin]
        to = index_map(kind, n)
        out = [None] * len(values)
        for a in range(n):
            for b in range(n):
                for c in range(n):
                    ta, tb, tc = to(a, b, c)
                    out[(ta * n + tb) * n + tc] = values[(a * n + b) * n + c]
        body = [' '.join(out[k:k + 3]) for k in range(0, len(out), 3)]
        with open(f'{dst}/protein_{m}.dx', 'w') as f:
            f.write('\n'.join(head + body + tail))
    # The offset from the centre turns like an index difference about the middle.
    vec = {'id': lambda x, y, z: (x, y, z), 'x': lambda x, y, z: (x, -z, y), 'y': lambda x, y, z: (z, y, -x),
           'z': lambda x, y, z: (-y, x, z), 'mirror': lambda x, y, z: (-x, y, z)}[kind]

    def turned(p):
        q = [round(v * 1000) - c for v, c in zip(p, centre)]
        return [(a + c) / 1000.0 for a, c in zip(vec(*q), centre)]

    def fixed(line):
        t = turned([float(line[30:38]), float(line[38:46]), float(line[46:54])])
        return line[:30] + ''.join('%8.3f' % v for v in t) + line[54:]

    for name in ('protein.pqr', 'ligand.pdb'):
        with open(f'{src}/{name}') as f:
            lines = f.read().split('\n')
        with open(f'{dst}/{name}', 'w') as f:
            f.write('\n'.join(fixed(l) if l.startswith(('ATOM', 'HETATM')) else l for l in lines))
    out, atoms = [], False
    with open(f'{src}/protein.mol2') as f:
        for line in f.read().split('\n'):
            if line.startswith('@<TRIPOS>'):
                atoms = line.startswith('@<TRIPOS>ATOM')
            elif atoms and line.strip():
                spans = [m.span() for m in re.finditer(r'\S+', line)]
                t = turned([float(line[b:e]) for b, e in spans[2:5]])
                # each coordinate right-aligned where the old one ended
                for field in (4, 3, 2):
                    start, end = spans[field - 1][1], spans[field][1]
                    line = line[:start] + ('%.4f' % t[field - 2]).rjust(end - start) + line[end:]
            out.append(line)
    with open(f'{dst}/protein.mol2', 'w') as f:
        f.write('\n'.join(out))


def parse_seeds(path):
    seeds = []
    with open(path) as f:
        lines = f.read().split('\n')
    dim = int(lines[1].split()[1])
    k = 0
    while k < len(lines):
        line = lines[k]
        if line.startswith('SeedNum: '):
            seeds.append({'invs': {}})
        elif line.startswith('ABC: '):
            seeds[-1]['abc'] = tuple(int(v) for v in line[5:].split())
        elif line.startswith('ProInvs: '):
            for _ in range(int(line[9:])):
                k += 1
                fields = lines[k].split()
                seeds[-1]['invs'][int(fields[0])] = [float(v) for v in fields[2:]]
        k += 1
    return seeds, dim


NAMES = {0: 'shape', 3: 'potential', 4: 'visibility', 5: 'hydrogen bonds', 6: 'hydrophobicity', 7: 'aromaticity'}


def compare(path_a, path_b, kind):
    a, n = parse_seeds(path_a)
    b, _ = parse_seeds(path_b)
    to = index_map(kind, n)
    at = {s['abc']: s for s in b}
    matched = [(s, at.get(to(*s['abc']))) for s in a]
    missing = sum(1 for _, t in matched if t is None)
    print(f'  seeds {len(a)} and {len(b)}, without a counterpart {missing}')
    changes = {}
    for s, t in matched:
        if t is None:
            continue
        for slot, v in s['invs'].items():
            w = t['invs'][slot]
            floor = 1e-6 * max(max(abs(x) for x in v + w), 1e-30)
            changes.setdefault(slot, []).extend(abs(x - y) / max(abs(x), abs(y), floor) for x, y in zip(v, w))
    for slot, r in sorted(changes.items()):
        r.sort()
        print('  %-15s median %.3g  95th percentile %.3g  max %.3g' % (
            NAMES.get(slot, str(slot)), r[len(r) // 2], r[min(len(r) - 1, int(len(r) * 0.95))], r[-1]))


if __name__ == '__main__':
    if len(sys.argv) == 5 and sys.argv[1] == 'turn':
        turn(*sys.argv[2:5])
    elif len(sys.argv) == 5 and sys.argv[1] == 'compare':
        compare(*sys.argv[2:5])
    else:
        raise SystemExit(__doc__)
