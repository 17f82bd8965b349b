"""Pockets from Python: read and write seed files, describe a prepared pocket,
compare two pockets and search a collection, with the programs' library.

Every function gives the numbers the programs give (seeddesc's seed files,
seedsearch's scores and table); an error of the library is raised as
SeedtoolsError carrying the program's message and its exit status. The long
calls release the GIL, so pockets can be described or compared on Python
threads side by side; `threads` works as the programs' -j does.
"""

import csv
import html
import json
import math
import os
import tempfile
import warnings

from ._native_loader import native

def read_pocket(path, name=None):
    """The pocket of a seed file, labelled or numeric.

    `len(pocket)` is its seed count, `pocket.positions` an N x 3 array;
    `name` (default: the path) is what comparisons and tables call it.
    """
    path = os.fspath(path)
    return native().read_pocket(path, path if name is None else str(name))


def write_pocket(pocket, path, form="labelled"):
    """Writes a pocket read from a labelled seed file or described here.

    `form` is "labelled" (as seeddesc writes it) or "numeric" (as seedconvert
    writes it); the numbers are written digit for digit as they were read.
    """
    native().write_pocket(pocket, os.fspath(path), form)


def _prepared_file(folder, *names):
    for name in names:
        path = os.path.join(folder, name)
        if os.path.exists(path):
            return path
    return None


def _prepared_inputs(folder, accessibility, molecule, potential, pqr):
    """The maps, molecule and charges a prepared set holds, where not named otherwise."""
    return (accessibility or _prepared_file(folder, "protein_smol.dx.gz", "protein_smol.dx"),
            molecule or _prepared_file(folder, "protein.mol2"),
            potential or _prepared_file(folder, "protein_pot.dx.gz", "protein_pot.dx"),
            pqr or _prepared_file(folder, "protein.pqr"))


def describe(prepared=None, *, accessibility=None, molecule=None, potential=None, pqr=None,
             ligand=None, visibility=False, aromaticity=False, options=(), threads=1,
             output=None, name=None):
    """Describes a pocket as seeddesc does and returns it.

    `prepared` is a folder that scripts/prepare wrote: its protein_smol.dx(.gz),
    protein.mol2, protein_pot.dx(.gz), protein.pqr and ligand.pdb are taken
    unless named otherwise by `accessibility` (-s), `molecule` (-mol2),
    `potential` (-d), `pqr` (-q) and `ligand` (-l). `visibility` adds -vis,
    `aromaticity` -ar; `options` holds any further seeddesc options as they
    are written on its command line (e.g. ["-si", "3"]); `threads` is -j.
    The files are written under the prefix `output` (-o), or into a temporary
    folder removed afterwards. seeddesc's log goes to standard output.
    """
    if prepared is not None:
        prepared = os.fspath(prepared)
        accessibility, molecule, potential, pqr = _prepared_inputs(prepared, accessibility, molecule, potential, pqr)
        ligand = ligand or _prepared_file(prepared, "ligand.pdb")
    if name is None:
        name = os.path.basename(os.path.normpath(prepared)) if prepared else (output or "pocket")

    def command_line(prefix):
        args = ["seeddesc"]
        for flag, value in (("-s", accessibility), ("-mol2", molecule), ("-d", potential),
                            ("-q", pqr), ("-l", ligand)):
            if value is not None:
                args += [flag, os.fspath(value)]
        if visibility:
            args.append("-vis")
        if aromaticity:
            args.append("-ar")
        args += [str(option) for option in options]
        args += ["-j", str(threads), "-o", prefix]
        return args

    if output is not None:
        return native().describe(command_line(os.fspath(output)), str(name))
    with tempfile.TemporaryDirectory(prefix="seedtools-") as folder:
        return native().describe(command_line(os.path.join(folder, "pocket")), str(name))


def _number(text):
    """A table cell as a number where it is one; '-' and names stay text."""
    for kind in (int, float):
        try:
            return kind(text)
        except ValueError:
            pass
    return text


def find_pockets(prepared=None, *, accessibility=None, molecule=None, potential=None, pqr=None,
                 visibility=False, top=10, min_points=None, low_confidence=None, find_only=False,
                 options=(), threads=1, output=None):
    """Finds the binding pockets on a whole surface and describes each, as seedpockets does.

    `prepared` is a folder that `scripts/prepare --whole` wrote (its
    protein_smol.dx(.gz), protein.mol2, protein_pot.dx(.gz) and protein.pqr
    are taken unless named otherwise, as in `describe`); `top` (--top),
    `min_points` (--min-points), `low_confidence` (--low-confidence, the
    residues file prepare writes for a predicted model) and `find_only`
    (--find-only) are seedpockets' options, `options` any further ones as
    written on its command line. The files go under the prefix `output`
    (-o), or into a temporary folder removed afterwards. Returns the rows of
    PREFIX.tsv, best first, as dicts with numbers as numbers; unless
    `find_only`, each row's "pocket" holds its described pocket (a Pocket).
    """
    if prepared is not None:
        accessibility, molecule, potential, pqr = _prepared_inputs(os.fspath(prepared), accessibility, molecule,
                                                                   potential, pqr)

    def run(prefix):
        args = ["seedpockets"]
        for flag, value in (("-s", accessibility), ("-mol2", molecule), ("-d", potential), ("-q", pqr),
                            ("--min-points", min_points), ("--low-confidence", low_confidence)):
            if value is not None:
                args += [flag, os.fspath(value) if isinstance(value, os.PathLike) else str(value)]
        if visibility:
            args.append("-vis")
        if find_only:
            args.append("--find-only")
        args += [str(option) for option in options]
        args += ["--top", str(int(top)), "-j", str(int(threads)), "-o", prefix]
        native().find_pockets(args)
        folder = os.path.dirname(prefix) or "."
        with open(prefix + ".tsv", newline="", encoding="utf-8") as table:
            rows = [{column: _number(value) for column, value in row.items()}
                    for row in csv.DictReader(table, delimiter="\t")]
        for row in rows:
            if not find_only and row.get("seed_file") not in (None, "-"):
                row["pocket"] = read_pocket(os.path.join(folder, row["seed_file"]),
                                            name="pocket%d" % row["rank"])
        return rows

    if output is not None:
        return run(os.fspath(output))
    with tempfile.TemporaryDirectory(prefix="seedtools-") as folder:
        return run(os.path.join(folder, "found"))


def _pocket(value):
    return value if isinstance(value, native().Pocket) else read_pocket(value)


def compare(a, b, weights=(1, 1, 1), threshold=2, norm="larger", position_weight=0.0,
            position_scale=2.0):
    """Compares two pockets (Pocket objects or seed file paths) as seedsearch does.

    The result holds seedsearch's numbers (`.score`, `.pairs`, `.rmsd`,
    `.AVG`, ...), the accepted pairs (`.seed_pairs`, `.pair_scores`) and the
    superposition that moves b onto a (`.rotation`, `.translation`,
    `.superpose(points)`).
    """
    return native().compare(_pocket(a), _pocket(b), tuple(float(w) for w in weights),
                            float(threshold), norm, float(position_weight), float(position_scale))


def _run_search(args):
    """Runs a seedsearch command line in the library; returns its output text.
    What the program would print on standard error comes as warnings."""
    _status, out, err = native().run_search([os.fspath(arg) for arg in args])
    for line in err.splitlines():
        if line.strip():
            warnings.warn(line, stacklevel=3)
    return out


def _rows(table, as_frame):
    rows = json.loads(table)
    for row in rows:
        for column, value in row.items():
            if value is None:
                row[column] = math.nan
    if as_frame is False:
        return rows
    try:
        import pandas
    except ImportError:
        if as_frame:
            raise
        return rows
    return pandas.DataFrame.from_records(rows)


def _query_files(query):
    if query is None:
        return []
    if isinstance(query, (str, os.PathLike)):
        return [os.fspath(query)]
    queries = [os.fspath(q) for q in query]
    if not queries:
        raise ValueError("search: no query seed file given")
    return queries


def _search_args(query, db, *, top, weights, threshold, min_score, threads, keep_going, strict, norm,
                 position_weight, position_scale, significance, local, candidates, exact,
                 include_self, symmetric, names, options):
    """The seedsearch command line of a search's keywords; `top` None keeps
    100 hits per query, and every pair of `--all`."""
    if top is None:
        top = 0 if query is None else 100
    queries = _query_files(query)
    args = queries + (["--db", os.fspath(db)] if queries else ["--all", os.fspath(db)])
    args += ["--top", str(int(top)), "--weights"] + [repr(float(w)) for w in weights]
    args += ["--threshold", repr(float(threshold)), "-j", str(int(threads))]
    if norm is not None:
        args += ["--score-norm", norm]
    if position_weight is not None:
        args += ["--position-weight", repr(float(position_weight))]
    if position_scale is not None:
        args += ["--position-scale", repr(float(position_scale))]
    if min_score is not None:
        args += ["--min-score", repr(float(min_score))]
    if candidates is not None:
        args += ["--candidates", str(int(candidates))]
    if names is not None:
        args += ["--names", names]
    for flag, wanted in (("--keep-going", keep_going), ("--strict", strict),
                         ("--significance", significance), ("--local", local), ("--exact", exact),
                         ("--self", include_self), ("--symmetric", symmetric)):
        if wanted:
            args.append(flag)
    return args + [os.fspath(option) for option in options]


def search(query, db, top=None, weights=(1, 1, 1), threshold=2, min_score=None, threads=1,
           keep_going=False, strict=False, norm=None, position_weight=None, position_scale=None,
           significance=False, local=False, candidates=None, exact=False, include_self=False,
           symmetric=False, names=None, options=(), as_frame=None):
    """Ranks the pockets of `db` against each query, as `seedsearch QUERY... --db DB`.

    `query` is a seed file path or a list of them; `db` a folder, a list file
    or a packed collection; `top` (default 100) hits per query, 0 every hit.
    The keywords are seedsearch's options: `significance` (--significance,
    a p_value column), `local` (--local: how well the query is found within
    each target), `candidates`/`exact` (the packed collection's first pass),
    `include_self` (--self), `symmetric`, `names` ("chosen" or "path"),
    `norm` (--score-norm), and `options` any further ones as written on its
    command line. Returns the rows of seedsearch's table (its JSON form: the
    same columns, every digit, NaN for a missing number) as a list of dicts,
    or as a pandas DataFrame when pandas is installed (`as_frame=False` asks
    for the list). With `query` None, every pocket of `db` against every
    later one, as `--all DB`, and every row is kept unless `top` is given.
    What seedsearch prints on standard error (skipped files, warnings) comes
    as Python warnings.
    """
    args = _search_args(query, db, top=top, weights=weights, threshold=threshold, min_score=min_score,
                        threads=threads, keep_going=keep_going, strict=strict, norm=norm,
                        position_weight=position_weight, position_scale=position_scale,
                        significance=significance, local=local, candidates=candidates, exact=exact,
                        include_self=include_self, symmetric=symmetric, names=names, options=options)
    return _rows(_run_search(args + ["--format", "json", "--no-progress"]), as_frame)


def pack(db, output, threads=1, keep_going=False, options=()):
    """Packs the collection `db` (a folder or a list file) into the file
    `output`, as `seedsearch pack DB OUTPUT`."""
    args = ["pack", os.fspath(db), os.fspath(output), "-j", str(int(threads))]
    if keep_going:
        args.append("--keep-going")
    _run_search(args + [os.fspath(option) for option in options] + ["--no-progress"])


class ResultsPage:
    """seedsearch's results page (--format html): `.html` is the page's text,
    `.save(path)` writes it, and a notebook shows it in place."""

    def __init__(self, text):
        self.html = text

    def save(self, path):
        with open(os.fspath(path), "w", encoding="utf-8") as out:
            out.write(self.html)

    def _repr_html_(self):
        # The page in a frame of its own, so that its scripts and styles stay
        # out of the notebook's; the attribute holds the page as text.
        return ('<iframe style="width: 100%; height: 900px; border: none" srcdoc="'
                + html.escape(self.html, quote=True) + '"></iframe>')


def results_page(query, db, views=20, top=None, weights=(1, 1, 1), threshold=2, min_score=None,
                 threads=1, norm=None, position_weight=None, position_scale=None, significance=False,
                 local=False, candidates=None, exact=False, include_self=False, names=None, options=()):
    """The search of `search` as seedsearch's results page (--format html): the
    ranked table and a 3D view (3Dmol.js, embedded) of each query's hits
    ranked `views` or better, with each pocket's protein.pqr (or protein.pdb)
    and ligand.pdb found beside its seed file or named in the list file's
    columns; with `query` None the score matrix of every pair as well. In a
    notebook the returned page shows itself.
    """
    args = _search_args(query, db, top=top, weights=weights, threshold=threshold, min_score=min_score,
                        threads=threads, keep_going=False, strict=False, norm=norm,
                        position_weight=position_weight, position_scale=position_scale,
                        significance=significance, local=local, candidates=candidates, exact=exact,
                        include_self=include_self, symmetric=False, names=names, options=options)
    return ResultsPage(_run_search(args + ["--format", "html", "--views", str(int(views)), "--no-progress"]))
