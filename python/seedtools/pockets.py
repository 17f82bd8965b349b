"""Pockets from Python: read and write seed files, describe a prepared pocket,
compare two pockets and search a collection, with the programs' library.

Every function gives the numbers the programs give (seeddesc's seed files,
seedsearch's scores and table); an error of the library is raised as
SeedtoolsError carrying the program's message and its exit status. The long
calls release the GIL, so pockets can be described or compared on Python
threads side by side; `threads` works as the programs' -j does.
"""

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
        accessibility = accessibility or _prepared_file(prepared, "protein_smol.dx.gz", "protein_smol.dx")
        molecule = molecule or _prepared_file(prepared, "protein.mol2")
        potential = potential or _prepared_file(prepared, "protein_pot.dx.gz", "protein_pot.dx")
        pqr = pqr or _prepared_file(prepared, "protein.pqr")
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


def _rows(result, keep_going, as_frame):
    table, skipped, found_warnings = result
    for warning in found_warnings:
        warnings.warn(warning, stacklevel=3)
    if skipped:
        warnings.warn("skipped seed files that could not be read:\n  " + "\n  ".join(skipped), stacklevel=3)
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


def _search(queries, db, *, top, weights, threshold, min_score, threads, keep_going, strict,
            norm, position_weight, position_scale, as_frame):
    result = native().search(
        queries, os.fspath(db), tuple(float(w) for w in weights), float(threshold), norm,
        float(position_weight), float(position_scale), int(top),
        -math.inf if min_score is None else float(min_score), int(threads), bool(keep_going),
        bool(strict))
    return _rows(result, keep_going, as_frame)


def search(query, db, top=None, weights=(1, 1, 1), threshold=2, min_score=None, threads=1,
           keep_going=False, strict=False, norm="larger", position_weight=0.0,
           position_scale=2.0, as_frame=None):
    """Ranks the pockets of `db` against each query, as `seedsearch QUERY... --db DB`.

    `query` is a seed file path or a list of them; `db` a folder, a list file
    or a packed collection; `top` (default 100) hits per query, 0 every hit. Returns the rows of
    seedsearch's table (its JSON form: the same columns, every digit, NaN for
    a missing number) as a list of dicts, or as a pandas DataFrame when
    pandas is installed (`as_frame=False` asks for the list). With `query`
    None, every pocket of `db` against every later one, as `--all DB`, and
    every row is kept unless `top` is given.
    """
    if top is None:
        top = 0 if query is None else 100
    if query is None:
        queries = []
    elif isinstance(query, (str, os.PathLike)):
        queries = [os.fspath(query)]
    else:
        queries = [os.fspath(q) for q in query]
        if not queries:
            raise ValueError("search: no query seed file given")
    return _search(queries, db, top=top, weights=weights, threshold=threshold, min_score=min_score,
                   threads=threads, keep_going=keep_going, strict=strict, norm=norm,
                   position_weight=position_weight, position_scale=position_scale,
                   as_frame=as_frame)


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
                 threads=1, norm="larger", position_weight=0.0, position_scale=2.0):
    """The search of `search` as seedsearch's results page: the ranked table and
    a 3D view (3Dmol.js, embedded) of each query's hits ranked `views` or
    better, with each pocket's protein.pqr (or protein.pdb) and ligand.pdb
    found beside its seed file; with `query` None the score matrix of every
    pair as well. In a notebook the returned page shows itself.
    """
    queries = [] if query is None else ([os.fspath(query)] if isinstance(query, (str, os.PathLike))
                                        else [os.fspath(q) for q in query])
    if top is None:
        top = 0 if query is None else 100
    return ResultsPage(native().results_page(
        queries, os.fspath(db), tuple(float(w) for w in weights), float(threshold), norm,
        float(position_weight), float(position_scale), int(top),
        -math.inf if min_score is None else float(min_score), int(threads), int(views)))
