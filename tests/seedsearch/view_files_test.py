#!/usr/bin/python3
"""seedsearch view on the FKBP12 pair of the demo, read by outside tools: the
PDB files parse with gemmi, and where PyMOL is installed the picture is a PNG
of 1000 x 750 pixels with a real image in it and its legend.

Usage: view_files_test.py SEEDSEARCH TEST_DATA_DIR EXAMPLES_DIR WORK_DIR
Exit status 77 (skipped) when neither gemmi nor pymol is there."""

import collections
import gzip
import os
import shutil
import struct
import subprocess
import sys
import zlib

SKIPPED = 77


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def png_pixels(path):
    """Width, height and the rows of pixels (tuples of bytes) of an 8-bit RGB
    or RGBA PNG without interlacing, decoded with the standard library."""
    with open(path, "rb") as handle:
        data = handle.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("%s is not a PNG file" % path)
    pos, header, compressed = 8, None, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace != 0:
        fail("%s: PNG layout depth %d, colour type %d, interlace %d not decoded here"
             % (path, depth, colour, interlace))
    raw = zlib.decompress(compressed)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            upper_left = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - upper_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - upper_left)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else upper_left
                line[i] = (line[i] + predictor) & 0xFF
        rows.append([bytes(line[x:x + channels]) for x in range(0, stride, channels)])
        previous = line
    return width, height, rows


def check_legend(path):
    """The legend's white card in the lower left corner, carrying the swatch
    of ligand A (magenta) and the pair scores' scale from blue to red."""
    width, height, rows = png_pixels(path)
    corner = [pixel[:3] for row in rows[int(0.75 * height):] for pixel in row[:int(0.45 * width)]]
    white = sum(1 for pixel in corner if min(pixel) >= 250) / float(len(corner))
    def found(test):
        return any(test(*pixel) for pixel in corner)
    swatches = {"magenta": found(lambda r, g, b: r > 200 and b > 200 and g < 60),
                "blue": found(lambda r, g, b: b > 200 and r < 60 and g < 60),
                "red": found(lambda r, g, b: r > 200 and g < 60 and b < 60)}
    if white < 0.5 or not all(swatches.values()):
        fail("%s: lower left corner %.0f %% white, swatches %s: no legend" % (path, 100 * white, swatches))
    print("legend: lower left corner %.0f %% white, swatches %s" % (100 * white, sorted(swatches)))


def check_picture(path, size=(1000, 750)):
    width, height, rows = png_pixels(path)
    if (width, height) != size:
        fail("%s is %d x %d, not %d x %d" % ((path, width, height) + size))
    counts = collections.Counter(pixel for row in rows for pixel in row)
    background_share = counts.most_common(1)[0][1] / float(width * height)
    # A scene of two proteins and the seeds: many colours, and the commonest
    # (the background) covering far from all of it.
    if len(counts) < 1000 or background_share > 0.9:
        fail("%s holds %d colours, the commonest on %.1f %% of the pixels: no scene rendered"
             % (path, len(counts), 100 * background_share))
    print("picture: %d x %d, %d colours, background %.1f %%"
          % (width, height, len(counts), 100 * background_share))


def check_pdb_files(gemmi, out):
    superposed = gemmi.read_structure(out + "_superposed.pdb")
    count = sum(len(residue) for chain in superposed[0] for residue in chain)
    # The DSS complex's protein: 1663 atoms, 831 of them hydrogens (its README).
    elements = collections.Counter(atom.element.name for chain in superposed[0]
                                   for residue in chain for atom in residue)
    if count != 1663 or elements["H"] != 831 or elements["X"] != 0:
        fail("gemmi reads %d atoms, elements %s, from %s_superposed.pdb" % (count, dict(elements), out))

    seeds = gemmi.read_structure(out + "_seeds.pdb")
    by_chain = {chain.name: [residue for residue in chain] for chain in seeds[0]}
    if sorted(by_chain) != ["A", "B"] or len(by_chain["A"]) != 24 or len(by_chain["B"]) != 31:
        fail("gemmi reads chains %s from %s_seeds.pdb"
             % ({name: len(residues) for name, residues in by_chain.items()}, out))
    names = {residue.name for residues in by_chain.values() for residue in residues}
    unmatched = sum(1 for residues in by_chain.values() for residue in residues if residue[0].occ == 0)
    if names != {"SDA", "SDB"} or unmatched != 31 - 24:
        fail("seed residues %s, %d unmatched seeds" % (sorted(names), unmatched))
    print("gemmi: %d protein atoms, %d seeds in chains A and B" % (count, 24 + 31))


def main():
    seedsearch, data, examples, work = sys.argv[1:5]
    try:
        import gemmi
    except ImportError:
        gemmi = None
        print("SKIP (gemmi part): no gemmi in %s (Debian package python3-gemmi)" % sys.executable)
    pymol = shutil.which("pymol")
    if pymol is None:
        print("SKIP (picture part): no pymol on PATH (Debian package pymol)")
    if gemmi is None and pymol is None:
        return SKIPPED

    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    seeds = []
    for name in ("fkbp_dmso_pocket.seed", "fkbp_dss_pocket.seed"):
        with gzip.open(os.path.join(data, "seedsearch", name + ".gz"), "rb") as packed:
            with open(os.path.join(work, name), "wb") as plain:
                plain.write(packed.read())
        seeds.append(os.path.join(work, name))
    out = os.path.join(work, "fkbp")
    command = [seedsearch, "view", seeds[0], seeds[1],
               "--protein-a", os.path.join(examples, "fkbp_1d7h_dmso", "protein.pqr"),
               "--protein-b", os.path.join(examples, "fkbp_1d7i_dss", "protein.pqr"),
               "-o", out, "--weights", "1", "1", "1", "--threshold", "1"]
    if pymol is None:
        command.append("--no-picture")
    run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, universal_newlines=True)
    if run.returncode != 0:
        fail("%s ended with %d:\n%s%s" % (" ".join(command), run.returncode, run.stdout, run.stderr))
    print(run.stdout, end="")

    if gemmi is not None:
        check_pdb_files(gemmi, out)
    if pymol is not None:
        if "picture: " + out + ".png" not in run.stdout:
            fail("no picture announced:\n" + run.stdout)
        check_picture(out + ".png")
        check_legend(out + ".png")
        # --quick: the same scene, smaller and with cheaper rays.
        quick = subprocess.run(command[:command.index("-o") + 1] + [out + "_quick"]
                               + command[command.index("-o") + 2:] + ["--quick"],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, universal_newlines=True)
        if quick.returncode != 0:
            fail("--quick ended with %d:\n%s%s" % (quick.returncode, quick.stdout, quick.stderr))
        check_picture(out + "_quick.png", (800, 600))
        with open(out + "_quick.pml", encoding="utf-8") as script:
            if "set antialias, 0\nray 800, 600\n" not in script.read():
                fail("the --quick script does not trace the smaller, unsmoothed picture")
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
