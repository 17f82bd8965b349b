#!/usr/bin/python3
"""How close a pocket scores to itself prepared in another frame.

  turned_prepared.py BUILD_DIR WORK_DIR [SEEDDESC ...]

Prepares one real complex, Aurora A with AMP-PCP (chain A of 6C83 from
Debian's rdkit-data, an evaluation pocket of examples/devset), with
scripts/prepare twice: as given, and after turning its PDB coordinates by 37
degrees about the tilted axis (1, 2, 2)/3 and moving them by (7.3, -4.1, 12.6)
Angstrom. Two other pockets are prepared too: that of 5DN at another site of Aurora A
in 5DPV, and the FKBP12 DMSO example as the repository holds it. Each
preparation is described by seeddesc (-vis, the options of scripts/devset) and
scored by `seedmatch A B 1 1 1 1`; the figure is AVG(given, turned) next to the
AVG of the given pocket against each other one, and their ratio (smaller
is better). Preparations are kept in WORK_DIR and reused; the seed files are
made again on each run. Extra SEEDDESC programs (an earlier build, say) are
measured on the same preparations, each on its own line.
Needs pdb2pqr, APBS, Open Babel and the Debian package rdkit-data.
"""
import gzip
import math
import os
import re
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
STRUCTURE = '/usr/share/RDKit/Contrib/CalcLigRMSD/data/6c83.pdb'
OTHER = '/usr/share/RDKit/Contrib/CalcLigRMSD/data/5dpv.pdb'
ANGLE_DEG = 37.0
AXIS = (1 / 3, 2 / 3, 2 / 3)
SHIFT = (7.3, -4.1, 12.6)


def rotation():
    """The matrix of a turn by ANGLE_DEG about AXIS (Rodrigues)."""
    c, s = math.cos(math.radians(ANGLE_DEG)), math.sin(math.radians(ANGLE_DEG))
    x, y, z = AXIS
    return [[c + x * x * (1 - c), x * y * (1 - c) - z * s, x * z * (1 - c) + y * s],
            [y * x * (1 - c) + z * s, c + y * y * (1 - c), y * z * (1 - c) - x * s],
            [z * x * (1 - c) - y * s, z * y * (1 - c) + x * s, c + z * z * (1 - c)]]


def turn_pdb(src, dst):
    m = rotation()
    with open(src) as f, open(dst, 'w') as out:
        for line in f:
            if line.startswith(('ATOM', 'HETATM')):
                p = [float(line[30:38]), float(line[38:46]), float(line[46:54])]
                q = [sum(m[r][k] * p[k] for k in range(3)) + SHIFT[r] for r in range(3)]
                line = line[:30] + ''.join('%8.3f' % v for v in q) + line[54:]
            out.write(line)


def run(command, log):
    with open(log, 'w') as f:
        done = subprocess.run(command, stdout=f, stderr=subprocess.STDOUT)
    if done.returncode != 0:
        raise SystemExit(f'{" ".join(command)} failed ({done.returncode}), see {log}')


def prepare(pdb, out, residue, chain, resseq):
    if os.path.exists(f'{out}/prepare.log'):
        return out
    run([f'{ROOT}/scripts/prepare', '--ligand-residue', residue, '--chain', chain, '--resseq', resseq,
         '--chains', chain, pdb, out], f'{out}.log')
    return out


def plain_map(folder, kind, work, name):
    """The map as plain text, which every build of seeddesc reads."""
    path = f'{folder}/protein_{kind}.dx'
    if os.path.exists(path):
        return path
    plain = f'{work}/{name.replace(" ", "_")}_protein_{kind}.dx'
    if not os.path.exists(plain):
        with gzip.open(path + '.gz', 'rb') as f, open(plain + '.part', 'wb') as out:
            shutil.copyfileobj(f, out)
        os.replace(plain + '.part', plain)
    return plain


def describe(seeddesc, folder, seed, work, name):
    maps = {k: plain_map(folder, k, work, name) for k in ('smol', 'pot')}
    run([seeddesc, '-s', maps['smol'], '-d', maps['pot'], '-mol2', f'{folder}/protein.mol2',
         '-q', f'{folder}/protein.pqr', '-l', f'{folder}/ligand.pdb', '-vis', '-o', seed], f'{seed}.log')
    return seed + '.seed'


def avg(seedmatch, a, b):
    done = subprocess.run([seedmatch, a, b, '1', '1', '1', '1'], stdout=subprocess.PIPE, text=True, check=True)
    found = re.search(r'AVG1?: *(\S+)', done.stdout)
    if not found:
        raise SystemExit(f'no AVG in the report of seedmatch {a} {b}')
    return float(found.group(1))


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    build, work = sys.argv[1], os.path.abspath(sys.argv[2])
    os.makedirs(work, exist_ok=True)
    turned_pdb = f'{work}/6c83_turned.pdb'
    turn_pdb(STRUCTURE, turned_pdb)
    folders = {
        'given': prepare(STRUCTURE, f'{work}/6c83_A', 'ACP', 'A', '501'),
        'turned': prepare(turned_pdb, f'{work}/6c83_A_turned', 'ACP', 'A', '501'),
        '5dpv 5DN': prepare(OTHER, f'{work}/5dpv_5dn', '5DN', 'A', '401'),
        'fkbp12 DMSO': f'{ROOT}/examples/fkbp_1d7h_dmso',
    }
    seedmatch = f'{build}/seedmatch/seedmatch'
    programs = [f'{build}/seeddesc/seeddesc'] + sys.argv[3:]
    for k, seeddesc in enumerate(programs):
        seeds = {name: describe(seeddesc, folder, f'{work}/seeds{k}_{name.replace(" ", "_")}', work, name)
                 for name, folder in folders.items()}
        same = avg(seedmatch, seeds['given'], seeds['turned'])
        others = {name: avg(seedmatch, seeds['given'], seeds[name]) for name in ('5dpv 5DN', 'fkbp12 DMSO')}
        print(f'  {seeddesc}:')
        print(f'    AVG given - turned {same:.4f}; given - ' +
              '; given - '.join(f'{name} {v:.4f} (ratio {same / v:.3f})' for name, v in others.items()))


if __name__ == '__main__':
    main()
