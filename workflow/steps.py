"""The work of the workflow's rules: preparation, description and search.

Each step writes a status file (step_status.py); a structure whose step
fails is recorded there and the others go on.
"""

import os
import time

from step_status import FAILED, OK, SKIPPED, finish, finish_run, read_status, run_logged
from structure_table import prepare_arguments

# Files of a prepared set, as scripts/prepare writes them; maps may be gzipped.
SET_FILES = ("protein.mol2", "protein.pqr")


class ProgramMissing(Exception):
    """A program of the project that the workflow needs is not there."""


class SearchFailed(Exception):
    """seedsearch ended with an error: there is no result to rank."""


def check_program(path, name):
    if not (os.path.isfile(path) and os.access(path, os.X_OK)):
        raise ProgramMissing("no %s program at %s: build it (make programs) or set "
                             "programs: %s: PATH in the workflow config" % (name, path, name))


def find_map(folder, stem):
    """The plain or gzipped map of a prepared set, or None."""
    for suffix in (".dx", ".dx.gz"):
        path = os.path.join(folder, stem + suffix)
        if os.path.isfile(path):
            return path
    return None


def missing_set_files(folder):
    missing = [name for name in SET_FILES if not os.path.isfile(os.path.join(folder, name))]
    if find_map(folder, "protein_smol") is None:
        missing.append("protein_smol.dx")
    return missing


def unfinished_attempt(step, name, status_path, log_path, stop_on_failure):
    """Records a step whose first job ended without finishing, for its second
    attempt: a cluster job cancelled, out of time or memory, or on a lost node
    ends that way, and the row then fails alone instead of holding back the
    search of all the others (running it again would likely end the same)."""
    started = time.time()
    reason = ("its first job ended unfinished (cancelled, out of time or memory, or its node "
              "lost): see the scheduler's log of the job")
    with open(log_path, "w", encoding="utf-8") as log:
        log.write("%s of %s: %s\n" % (step, name, reason))
    finish(status_path, {"step": step, "name": name, "status": FAILED, "reason": reason},
           started, stop_on_failure)


def prepare(row, outdir, status_path, log_path, program, options, stop_on_failure):
    """Runs scripts/prepare for one row of the table, or checks its prepared set."""
    started = time.time()
    fields = {"step": "prepare", "name": row["name"]}
    open(log_path, "w", encoding="utf-8").close()
    if row["prepared"]:
        missing = missing_set_files(row["prepared"])
        if missing:
            fields.update(status=FAILED, reason="the prepared set %s lacks %s"
                          % (row["prepared"], ", ".join(missing)))
        else:
            fields.update(status=OK, set=row["prepared"], reason="prepared set given")
        finish(status_path, fields, started, stop_on_failure)
        return
    command = [program, row["pdb"], outdir] + prepare_arguments(row) + list(options)
    reason = run_logged(command, log_path, marker="error:")
    finish_run(status_path, fields, started, stop_on_failure, reason, set=outdir)


def prepared_folder(prepare_status_path, status_path, log_path, fields, started):
    """The prepared set's folder, or None after recording the step as skipped
    when the structure was not prepared. The log is emptied either way, so a
    rerun never shows an earlier run's lines."""
    open(log_path, "w", encoding="utf-8").close()
    prepared = read_status(prepare_status_path)
    if prepared["status"] != OK:
        fields.update(status=SKIPPED, reason="not prepared")
        finish(status_path, fields, started, False)
        return None
    return prepared["set"]


def map_command(program, folder, prefix, threads):
    """The command line that gives seeddesc or seedpockets a prepared set's
    maps and molecule; the potential only where the set has one."""
    command = [program, "-s", find_map(folder, "protein_smol"),
               "-mol2", os.path.join(folder, "protein.mol2"),
               "-q", os.path.join(folder, "protein.pqr"),
               "-o", prefix, "-j", str(threads)]
    potential = find_map(folder, "protein_pot")
    if potential:
        command += ["-d", potential]
    return command


def describe(name, prepare_status_path, seed_prefix, status_path, log_path, program,
             options, threads, ligand, stop_on_failure):
    """Runs seeddesc on the prepared set of one structure, on the pocket around
    the ligand file, or on the whole surface for ligand "", or around the set's
    ligand.pdb, if it has one, for ligand None."""
    started = time.time()
    fields = {"step": "describe", "name": name}
    folder = prepared_folder(prepare_status_path, status_path, log_path, fields, started)
    if folder is None:
        return
    check_program(program, "seeddesc")
    command = map_command(program, folder, seed_prefix, threads)
    if ligand is None and os.path.isfile(os.path.join(folder, "ligand.pdb")):
        ligand = os.path.join(folder, "ligand.pdb")
    if ligand:
        command += ["-l", ligand]
    reason = run_logged(command + list(options), log_path)
    seed = seed_prefix + ".seed"
    if reason is None and not (os.path.isfile(seed) and os.path.getsize(seed) > 0):
        reason = "seeddesc wrote no seed file %s" % seed
    finish_run(status_path, fields, started, stop_on_failure, reason, seed=seed)


def find_pockets(name, prepare_status_path, prefix, status_path, log_path, program, options,
                 threads, stop_on_failure):
    """Runs seedpockets on the whole prepared set of an apo structure: its
    pockets are found, ranked and each described to a seed file of its own,
    listed in PREFIX.tsv."""
    started = time.time()
    fields = {"step": "describe", "name": name}
    folder = prepared_folder(prepare_status_path, status_path, log_path, fields, started)
    if folder is None:
        return
    check_program(program, "seedpockets")
    command = map_command(program, folder, prefix, threads)
    # The PQR names no chain; the set's protein.pdb does. A predicted model's
    # residues of low confidence mark the pockets they line.
    for option, extra in (("--chains-from", "protein.pdb"), ("--low-confidence", "low_confidence.tsv")):
        if os.path.isfile(os.path.join(folder, extra)):
            command += [option, os.path.join(folder, extra)]
    reason = run_logged(command + list(options), log_path)
    table = prefix + ".tsv"
    if reason is None and not os.path.isfile(table):
        reason = "seedpockets wrote no table %s" % table
    if reason is None and not pocket_seed_files(table):
        reason = "seedpockets found no pocket"
    finish_run(status_path, fields, started, stop_on_failure, reason, pockets=table)


def pocket_seed_files(table):
    """[(rank, seed file)] of a seedpockets table, best first."""
    folder = os.path.dirname(os.path.abspath(table))
    with open(table, encoding="utf-8") as stream:
        header = stream.readline().rstrip("\n").split("\t")
        rows = [dict(zip(header, line.rstrip("\n").split("\t"))) for line in stream if line.strip()]
    return [(row["rank"], os.path.join(folder, row["seed_file"])) for row in rows
            if row.get("seed_file", "-") != "-"]


def search(described, queries, collection_path, result_path, status_path, log_path,
           program, options, threads):
    """seedsearch over the described structures: every pocket against every other,
    or the query structures against all the others.

    described maps each structure's name to its describe status file."""
    started = time.time()
    check_program(program, "seedsearch")
    program = os.path.abspath(program)
    open(log_path, "w", encoding="utf-8").close()
    seeds = {}
    for name, path in described.items():
        fields = read_status(path)
        if fields["status"] != OK:
            continue
        if "pockets" in fields:
            # An apo structure: each found pocket, named STRUCTURE:K.
            for rank, seed in pocket_seed_files(fields["pockets"]):
                seeds["%s:%s" % (name, rank)] = seed
        else:
            seeds[name] = fields["seed"]
    # seedsearch names each pocket by its seed file's name, NAME.seed giving
    # NAME, in both columns; the paths are taken from the results folder, where
    # it runs, so that its log names short paths.
    folder = os.path.dirname(os.path.abspath(collection_path))
    seeds = {name: os.path.relpath(seed, folder) for name, seed in seeds.items()}

    def structure(name):
        return name.rsplit(":", 1)[0] if name not in described else name

    def line(name):
        # A found pocket's file is named after its rank in the table; the list
        # names it after its structure.
        return seeds[name] + ("\t" + name if name not in described else "") + "\n"

    query_seeds = [seeds[name] for name in seeds if structure(name) in queries]
    targets = [name for name in seeds if structure(name) not in queries]
    with open(collection_path, "w", encoding="utf-8") as stream:
        stream.write("".join(line(name) for name in targets))
    fields = {"step": "search", "collection": collection_path,
              "pockets": len(targets)}
    if queries:
        fields.update(mode="%d queries" % len(query_seeds))
        command = [program] + query_seeds + ["--db", os.path.basename(collection_path)]
        enough = query_seeds and targets
        shortage = "no query pocket was described" if not query_seeds else \
            "no pocket besides the queries was described"
    else:
        fields.update(mode="all")
        command = [program, "--all", os.path.basename(collection_path)]
        enough = len(targets) >= 2
        shortage = "fewer than two pockets were described"
    if not enough:
        open(result_path, "w", encoding="utf-8").close()
        fields.update(status=SKIPPED, reason=shortage)
        finish(status_path, fields, started, False)
        return
    command += ["-j", str(threads), "--format", "tsv", "--no-progress",
                "-o", os.path.relpath(result_path, folder)] + list(options)
    reason = run_logged(command, log_path, cwd=folder)
    if reason is not None:
        raise SearchFailed("seedsearch failed, see %s: %s" % (log_path, reason))
    fields.update(status=OK)
    finish(status_path, fields, started, False)
