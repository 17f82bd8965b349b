#!/usr/bin/python3
"""Where the noise of a pocket's description comes from when only the grid moves.

  shifted_grid.py BUILD_DIR PREPARED_DIR WORK_DIR [--steps F ...] [--seeddesc-option OPT ...]
                  [--seedsearch-option OPT ...]

PREPARED_DIR is an output folder of scripts/prepare (apbs.in, protein.pqr,
protein.mol2, ligand.pdb and the two maps). The same atoms and charges are
described several times, each variant differing from the original only in
where the grid falls:

  apbs F     APBS run again from the folder's apbs.in with the fine grid's
             centre moved by F grid steps along each axis (the maps of a
             grid that falls elsewhere: seeds, voxels and map values change)
  resampled F  the original maps interpolated (trilinear) onto that moved
             grid; the accessibility map rounded back to 0/1. The map values
             are then those of the original solution, so what differs from
             `apbs F` is APBS's own discretisation of the maps.

A whole number of steps puts the grid points where they were: what still
changes then is the box's edge and the order in which seeds are chosen.

For every variant it prints the pocket score against the original (seedsearch
at its defaults, or with the --seedsearch-option words), the seed counts, how far each variant seed lies from the
nearest original seed (median and 90th percentile, Angstrom), and per
invariant block the median L2 distance between nearest seeds, next to the
median over all unrelated seed pairs of the pocket (the block's spread, so
that the noise can be read against the signal). Preparations and maps are
kept in WORK_DIR and reused; the seed files are made again on every run.
Needs APBS and NumPy.
"""
import argparse
import gzip
import math
import os
import re
import shutil
import subprocess

import numpy as np

# The fine grid's centre: fgcent of an mg-auto run, gcent of the focused solve
# (the elec block named pocket, the last one).
SPACING_LINE = re.compile(r'^(\s*f?gcent)\s+(\S+)\s+(\S+)\s+(\S+)\s*$', re.M)


def run(command, log, cwd=None):
    with open(log, 'w') as f:
        done = subprocess.run(command, stdout=f, stderr=subprocess.STDOUT, cwd=cwd)
    if done.returncode != 0:
        raise SystemExit(f'{" ".join(command)} failed ({done.returncode}), see {log}')


def opened(path):
    return gzip.open(path, 'rt') if path.endswith('.gz') else open(path)


def map_path(folder, kind):
    plain = os.path.join(folder, f'protein_{kind}.dx')
    return plain if os.path.exists(plain) else plain + '.gz'


def read_dx(path):
    """Counts, origin, spacing and values (x slowest) of an OpenDX grid."""
    counts = origin = None
    spacing = []
    values = []
    with opened(path) as f:
        for line in f:
            if line.startswith('object 1'):
                counts = [int(v) for v in line.split()[-3:]]
            elif line.startswith('origin'):
                origin = [float(v) for v in line.split()[1:4]]
            elif line.startswith('delta'):
                spacing.append(max(float(v) for v in line.split()[1:4]))
            elif line[:1].isdigit() or line[:1] in '-+.':
                values.extend(float(v) for v in line.split())
    grid = np.array(values).reshape(counts)
    return np.array(origin), np.array(spacing), grid


def write_dx(path, origin, spacing, grid):
    nx, ny, nz = grid.shape
    flat = grid.reshape(-1)
    with open(path, 'w') as out:
        out.write(f'object 1 class gridpositions counts {nx} {ny} {nz}\n')
        out.write('origin %.6e %.6e %.6e\n' % tuple(origin))
        for axis in range(3):
            step = [0.0, 0.0, 0.0]
            step[axis] = spacing[axis]
            out.write('delta %.6e %.6e %.6e\n' % tuple(step))
        out.write(f'object 2 class gridconnections counts {nx} {ny} {nz}\n')
        out.write(f'object 3 class array type double rank 0 items {flat.size} data follows\n')
        for start in range(0, flat.size, 3):
            out.write(' '.join('%.6e' % v for v in flat[start:start + 3]) + '\n')
        out.write('attribute "dep" string "positions"\n')
        out.write('object "regular positions regular connections" class field\n')
        out.write('component "positions" value 1\ncomponent "connections" value 2\ncomponent "data" value 3\n')


def trilinear(grid, coords):
    """Values of `grid` at fractional indices `coords` (3 x N), clamped at the edges."""
    shape = np.array(grid.shape)
    low = np.floor(coords).astype(int)
    frac = coords - low
    result = np.zeros(coords.shape[1])
    for corner in range(8):
        offset = np.array([(corner >> 2) & 1, (corner >> 1) & 1, corner & 1])
        index = np.clip(low + offset[:, None], 0, (shape - 1)[:, None])
        weight = np.ones(coords.shape[1])
        for axis in range(3):
            weight *= frac[axis] if offset[axis] else 1.0 - frac[axis]
        result += weight * grid[index[0], index[1], index[2]]
    return result


def resample(source, target_dir, steps):
    """The source maps interpolated onto the grid moved by `steps` grid steps."""
    os.makedirs(target_dir, exist_ok=True)
    for kind in ('smol', 'pot'):
        target = os.path.join(target_dir, f'protein_{kind}.dx')
        if os.path.exists(target):
            continue
        origin, spacing, grid = read_dx(map_path(source, kind))
        n = grid.shape
        idx = np.indices(n).reshape(3, -1).astype(float) + steps
        values = trilinear(grid, idx).reshape(n)
        if kind == 'smol':
            values = (values >= 0.5).astype(float)
        write_dx(target + '.part', origin + steps * spacing, spacing, values)
        os.replace(target + '.part', target)


def apbs_shifted(source, target_dir, steps):
    """APBS run again with the fine grid's centre moved by `steps` grid steps."""
    os.makedirs(target_dir, exist_ok=True)
    if all(os.path.exists(os.path.join(target_dir, f'protein_{k}.dx')) for k in ('smol', 'pot')):
        return
    with open(os.path.join(source, 'apbs.in')) as f:
        head, name, fine = f.read().rpartition('elec name pocket')
    spacing = 0.5
    found = re.search(r'^\s*f?glen\s+(\S+)\s+\S+\s+\S+', fine, re.M)
    dime = re.search(r'dime\s+(\d+)', fine)
    if found and dime:
        spacing = float(found.group(1)) / (int(dime.group(1)) - 1)

    def moved(match):
        centre = [float(v) + steps * spacing for v in match.groups()[1:]]
        return match.group(1) + ' ' + ' '.join('%.4f' % v for v in centre)
    fine, count = SPACING_LINE.subn(moved, fine)
    if not name or count != 1:
        raise SystemExit(f'{source}/apbs.in: expected one fine grid centre, found {count}')
    text = head + name + fine
    with open(os.path.join(target_dir, 'apbs.in'), 'w') as f:
        f.write(text)
    shutil.copy(os.path.join(source, 'protein.pqr'), os.path.join(target_dir, 'protein.pqr'))
    run(['apbs', 'apbs.in'], os.path.join(target_dir, 'apbs.log'), cwd=target_dir)
    for kind in ('smol', 'pot'):
        # APBS built for parallel runs names its maps after the processor.
        written = os.path.join(target_dir, f'protein_{kind}-PE0.dx')
        if os.path.exists(written):
            os.replace(written, os.path.join(target_dir, f'protein_{kind}.dx'))


def describe(seeddesc, prepared, maps_dir, out, options):
    maps = {k: map_path(maps_dir, k) for k in ('smol', 'pot')}
    run([seeddesc, '-s', maps['smol'], '-d', maps['pot'], '-mol2', f'{prepared}/protein.mol2',
         '-q', f'{prepared}/protein.pqr', '-l', f'{prepared}/ligand.pdb', '-vis'] + options + ['-o', out],
        out + '.log')
    return out + '.seed'


def read_seeds(path):
    """Per seed: its position and its invariant blocks by property slot."""
    seeds = []
    block = None
    with open(path) as f:
        for line in f:
            if line.startswith('SeedNum:'):
                seeds.append({'xyz': None, 'blocks': {}})
                block = None
            elif line.startswith('EXYZ:'):
                seeds[-1]['xyz'] = np.array([float(v) for v in line.split()[1:4]])
            elif line.startswith('ProInvs:'):
                block = True
            elif line.startswith('\t') and block and seeds:
                parts = line.split()
                if len(parts) > 2 and parts[1].isdigit() and int(parts[1]) == len(parts) - 2:
                    seeds[-1]['blocks'][int(parts[0])] = np.array([float(v) for v in parts[2:]])
            elif not line.startswith('\t'):
                block = None
    return seeds


def score(seedsearch, a, b, work, options):
    listing = os.path.join(work, 'pair.list')
    with open(listing, 'w') as f:
        f.write(b + '\n')
    done = subprocess.run([seedsearch, a, '--db', listing, '--top', '0', '--no-progress'] + options,
                          stdout=subprocess.PIPE, text=True, check=True)
    # Above the header, a comment line says which way each column goes.
    lines = [line for line in done.stdout.splitlines() if not line.startswith('#')]
    header = lines[0].split('\t')
    row = lines[1].split('\t')
    return float(row[header.index('score')])


def compare(original, variant):
    """Nearest-seed displacements and per-block distances of nearest seeds."""
    a = np.array([s['xyz'] for s in original])
    b = np.array([s['xyz'] for s in variant])
    d = np.sqrt(((b[:, None, :] - a[None, :, :]) ** 2).sum(axis=2))
    nearest = d.argmin(axis=1)
    shift = d.min(axis=1)
    blocks = {}
    for slot in sorted(original[0]['blocks']):
        near = [np.linalg.norm(variant[i]['blocks'][slot] - original[nearest[i]]['blocks'][slot])
                for i in range(len(variant))]
        spread = [np.linalg.norm(original[i]['blocks'][slot] - original[j]['blocks'][slot])
                  for i in range(len(original)) for j in range(i + 1, len(original))]
        blocks[slot] = (float(np.median(near)), float(np.median(spread)))
    return float(np.median(shift)), float(np.percentile(shift, 90)), blocks


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('build')
    parser.add_argument('prepared')
    parser.add_argument('work')
    parser.add_argument('--steps', type=float, nargs='+', default=[0.25, 0.5, 1.0])
    parser.add_argument('--seeddesc-option', action='append', default=[],
                        help='an extra seeddesc option for every description (repeat for more)')
    parser.add_argument('--seedsearch-option', action='append', default=[],
                        help='an extra seedsearch word for the scores (repeat for more)')
    args = parser.parse_args()
    work = os.path.abspath(args.work)
    prepared = os.path.abspath(args.prepared)
    os.makedirs(work, exist_ok=True)
    seeddesc = os.path.join(args.build, 'seeddesc', 'seeddesc')
    seedsearch = os.path.join(args.build, 'seedsearch', 'seedsearch')
    options = args.seeddesc_option
    tag = '_'.join(o.lstrip('-') for o in options) or 'default'

    original = describe(seeddesc, prepared, prepared, os.path.join(work, f'original_{tag}'), options)
    original_seeds = read_seeds(original)
    print(f'{prepared} ({len(original_seeds)} seeds), seeddesc options: {" ".join(options) or "(none)"}')
    print('variant\tsteps\tscore\tseeds\tseed_shift_median_A\tseed_shift_p90_A\t'
          'block: median nearest-seed distance / median pair distance')
    for steps in args.steps:
        for kind in ('resampled', 'apbs'):
            maps_dir = os.path.join(work, f'{kind}_{steps:g}')
            if kind == 'apbs':
                apbs_shifted(prepared, maps_dir, steps)
            else:
                resample(prepared, maps_dir, steps)
            seed = describe(seeddesc, prepared, maps_dir, os.path.join(maps_dir, f'pocket_{tag}'), options)
            seeds = read_seeds(seed)
            median_shift, p90_shift, blocks = compare(original_seeds, seeds)
            value = score(seedsearch, original, seed, work, args.seedsearch_option)
            text = ' '.join(f'{slot}: {near:.4f}/{spread:.4f}' for slot, (near, spread) in blocks.items())
            print(f'{kind}\t{steps:g}\t{value:.4f}\t{len(seeds)}\t{median_shift:.3f}\t{p90_shift:.3f}\t{text}',
                  flush=True)


if __name__ == '__main__':
    main()
