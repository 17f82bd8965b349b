"""The accessibility and potential maps: one APBS run on a grid chosen for the
pocket (or the whole protein), checked and gzipped."""

import concurrent.futures
import gzip
import math
import os
import shutil

from .errors import step_failure
from .tools import run_tool

GRID_SPACING = 0.5            # Angstrom
POCKET_SIDE = 48.0            # Angstrom per axis, around the ligand centre
WHOLE_MARGIN = 10.0           # Angstrom added on each side of the protein box
COARSE_FACTOR = 1.7           # coarse grid length over the protein extent
COARSE_MARGIN = 8.0           # Angstrom the coarse grid exceeds the fine one by
APBS_LEVELS = 4               # APBS needs point counts c * 2^(levels+1) + 1
# A whole protein's fine grid is held to this many points: APBS's multigrid
# takes about 200 bytes a point, so some 1.3 GB and a few minutes at most. A
# protein of 1,000 residues whose box exceeds it at the asked spacing gets the
# finest coarser spacing, in steps of SPACING_STEP, that fits.
MAX_WHOLE_POINTS = 6_500_000
SPACING_STEP = 0.05           # Angstrom


# The coarse grid only gives the fine grid its boundary values, 24 A or more
# from the ligand centre. With 65 points per axis (1.4 to 1.6 A over a pocket's
# protein) the potential on the accessible points within 15 A of the ligand
# moves by 0.3 % of its root mean square there (HIV protease, LDH), and APBS
# spends one fine solve plus a small one instead of two solves at the fine
# grid's point counts. The accessibility map comes from the fine grid alone.
SMALL_COARSE_POINTS = 65
COARSE_GRIDS = ("full", "small")

SOLVE_SETTINGS = """\
    mol 1
    lpbe
    bcfl {bcfl}
    pdie 2.0
    sdie 78.54
    ion charge 1 conc 0.150 radius 2.0
    ion charge -1 conc 0.150 radius 2.0
    chgm spl2
    srfm smol
    srad 1.4
    swin 0.3
    sdens 10.0
    temp 298.15
    calcenergy no
    calcforce no
"""

HEADER = """\
# APBS input written by scripts/prepare: {solve}, fine grid {spacing:g} A,
# {grid_note}
read
    mol pqr protein.pqr
end
"""

WRITE_MAPS = """\
    write smol dx protein_smol
    write pot dx protein_pot
end
quit
"""

AUTO_TEMPLATE = HEADER + """\
elec name pocket
    mg-auto
    dime {dime}
    cglen {cglen}
    cgcent {cgcent}
    fglen {fglen}
    fgcent {fgcent}
""" + SOLVE_SETTINGS.replace("{bcfl}", "sdh") + WRITE_MAPS

FOCUSED_TEMPLATE = HEADER + """\
elec name coarse
    mg-manual
    dime {coarse_dime}
    glen {cglen}
    gcent {cgcent}
""" + SOLVE_SETTINGS.replace("{bcfl}", "sdh") + """\
end
elec name pocket
    mg-manual
    dime {dime}
    glen {fglen}
    gcent {fgcent}
""" + SOLVE_SETTINGS.replace("{bcfl}", "focus") + WRITE_MAPS


def apbs_input(keywords, coarse_grid):
    """The text of apbs.in. With the small coarse grid, two solves of APBS's
    manual multigrid, the second focused on the first; with the full one, its
    automatic focusing, where both grids have the fine grid's point counts."""
    if coarse_grid == "full":
        return AUTO_TEMPLATE.format(solve="one mg-auto run", **keywords)
    coarse = " ".join([str(SMALL_COARSE_POINTS)] * 3)
    return FOCUSED_TEMPLATE.format(
        solve="two mg-manual runs (coarse grid %s points, then focused)"
        % coarse.replace(" ", " x "),
        coarse_dime=coarse, **keywords)


def legal_points(length, spacing=GRID_SPACING):
    """Smallest point count c * 2^(levels+1) + 1 whose grid spans the length."""
    step = 2 ** (APBS_LEVELS + 1)
    needed = math.ceil(length / spacing - 1e-9) + 1
    return max(1, math.ceil((needed - 1) / step)) * step + 1


def whole_grid(extent, spacing):
    """The spacing and point counts of a whole protein's grid: the asked spacing,
    or the finest coarser one whose grid holds at most MAX_WHOLE_POINTS."""
    steps = 0
    while True:
        trial = round(spacing + steps * SPACING_STEP, 6)
        dime = [legal_points(length + 2 * WHOLE_MARGIN, trial) for length in extent]
        if dime[0] * dime[1] * dime[2] <= MAX_WHOLE_POINTS:
            return trial, dime
        steps += 1


def apbs_grid(atoms, centre, spacing=GRID_SPACING):
    """APBS grid keywords: fine grid on the ligand centre, or on the protein with centre None.
    The keywords' spacing is the one the grid has (a whole protein may need a coarser one)."""
    low = [min(atom["xyz"][axis] for atom in atoms) for axis in range(3)]
    high = [max(atom["xyz"][axis] for atom in atoms) for axis in range(3)]
    extent = [high[axis] - low[axis] for axis in range(3)]
    box_centre = [(high[axis] + low[axis]) / 2 for axis in range(3)]
    if centre is None:
        asked = spacing
        spacing, dime = whole_grid(extent, spacing)
        fine_centre = box_centre
        note = "covering the whole protein (margin %g A)" % WHOLE_MARGIN
        if spacing != asked:
            note += "; %g A asked, coarser to hold %d points at most" % (asked, MAX_WHOLE_POINTS)
    else:
        dime = [legal_points(POCKET_SIDE, spacing)] * 3
        fine_centre = list(centre)
        note = "centred on the ligand centre (mean of all ligand atoms)"
    fglen = [(n - 1) * spacing for n in dime]
    cglen = [max(COARSE_FACTOR * extent[axis],
                 fglen[axis] + COARSE_MARGIN + 2 * abs(fine_centre[axis] - box_centre[axis]))
             for axis in range(3)]

    def triple(values):
        return " ".join("%.3f" % v for v in values)
    return {"grid_note": note, "spacing": spacing, "dime": " ".join(str(n) for n in dime),
            "cglen": triple(cglen), "cgcent": triple(box_centre),
            "fglen": triple(fglen), "fgcent": triple(fine_centre)}, dime


def check_map(path, dime):
    """The map's header must announce the grid that was asked for."""
    with open(path, encoding="utf-8", errors="replace") as handle:
        for line in handle:
            if line.startswith("object 1 class gridpositions counts"):
                counts = [int(v) for v in line.split()[-3:]]
                if counts != dime:
                    raise step_failure("maps", "APBS", path, "the map has %s points, not %s"
                                       % (counts, dime))
                return
    raise step_failure("maps", "APBS", path, "the map has no grid header")


def pack_map(plain, name):
    """The map gzipped beside itself, the plain text removed. No time stamp in the
    gzip header: one input gives the same bytes."""
    with open(plain, "rb") as source, open(plain + ".gz", "wb") as packed, \
            gzip.GzipFile(name + ".dx", "wb", 6, packed, mtime=0) as target:
        shutil.copyfileobj(source, target, 1 << 20)
    os.remove(plain)


def make_maps(args, log, tools, work, atoms, centre):
    """The two APBS maps, checked, gzipped unless --plain-maps; their file names.
    APBS takes -j threads (OpenMP); the two maps are packed side by side."""
    keywords, dime = apbs_grid(atoms, centre, args.spacing)
    with open(os.path.join(work, "apbs.in"), "w", encoding="utf-8") as handle:
        handle.write(apbs_input(keywords, args.coarse_grid))
    log.note("APBS: grid %s points at %g A, centre %s"
             % (keywords["dime"].replace(" ", " x "), keywords["spacing"], keywords["fgcent"]))
    if keywords["spacing"] != args.spacing:
        log.note("APBS: the whole protein at %g A would exceed %d grid points; %g A instead"
                 % (args.spacing, MAX_WHOLE_POINTS, keywords["spacing"]))
    apbs_in = os.path.join(work, "apbs.in")
    # Threads that wait sleep instead of spinning: on a shared machine a spinning
    # thread takes a processor that another run could use, and gains nothing.
    run_tool(log, [tools["apbs"], "apbs.in"], work, "maps", "APBS", apbs_in,
             environment=dict(os.environ, OMP_NUM_THREADS=str(args.jobs),
                              OMP_WAIT_POLICY="passive"))
    plain = []
    for name in ("protein_smol", "protein_pot"):
        path = os.path.join(work, name + ".dx")
        written = os.path.join(work, name + "-PE0.dx")
        if os.path.exists(written):
            os.replace(written, path)
        if not os.path.exists(path):
            raise step_failure("maps", "APBS", apbs_in, "it wrote no %s map" % name)
        check_map(path, dime)
        plain.append((path, name))
    if args.plain_maps:
        return [name + ".dx" for _, name in plain]
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, min(args.jobs, 2))) as pool:
        list(pool.map(lambda item: pack_map(*item), plain))
    return [name + ".dx.gz" for _, name in plain]
