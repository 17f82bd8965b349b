"""One step of the workflow for one Snakemake job: prepare, describe (or
pockets, for an apo structure), search or summary. The rules call this script rather than running Python in Snakemake's
own process, which would start a fresh Snakemake for every job.

Exit status 0 also when a structure fails (its status file says so), 1 when
the run must stop: a missing program, a failed search, or a failed structure
under --stop-on-failure."""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import steps  # noqa: E402
import summary  # noqa: E402
from step_status import StepFailed  # noqa: E402
from structure_table import TableError, read_structures  # noqa: E402


def name_of(status_path):
    """Every status file lies in the folder named after its structure."""
    return os.path.basename(os.path.dirname(status_path))


def parse_arguments(argv):
    parser = argparse.ArgumentParser(prog="step.py", description=__doc__)
    commands = parser.add_subparsers(dest="step", required=True)

    prepare = commands.add_parser("prepare")
    prepare.add_argument("table")
    prepare.add_argument("name")
    for name in ("outdir", "status", "log", "program"):
        prepare.add_argument(name)

    describe = commands.add_parser("describe")
    for name in ("prepare_status", "seed_prefix", "status", "log", "program"):
        describe.add_argument(name)
    describe.add_argument("threads", type=int)
    describe.add_argument("--ligand", help="the ligand file; empty for the whole surface; "
                                           "by default the prepared set's ligand.pdb")

    pockets = commands.add_parser("pockets")
    for name in ("prepare_status", "prefix", "status", "log", "program"):
        pockets.add_argument(name)
    pockets.add_argument("threads", type=int)

    search = commands.add_parser("search")
    for name in ("collection", "result", "status", "log", "program"):
        search.add_argument(name)
    search.add_argument("threads", type=int)
    search.add_argument("described", nargs="+", help="describe status files")
    search.add_argument("--query", action="append", default=[], help="name of a query")

    report = commands.add_parser("summary")
    for name in ("table", "run_start", "search_status", "result", "summary"):
        report.add_argument(name)
    report.add_argument("described", nargs="+",
                        help="describe status files, each beside its prepare status")

    for command in (prepare, describe, pockets, search):
        command.add_argument("--option", action="append", default=[],
                             help="an option handed on to the program (--option=-x)")
    for command in (prepare, describe, pockets):
        command.add_argument("--stop-on-failure", action="store_true")
        command.add_argument("--attempt", type=int, default=1,
                             help="Snakemake's attempt of this job (restart-times)")
    return parser.parse_args(argv)


def run(args):
    if args.step in ("prepare", "describe", "pockets") and args.attempt > 1:
        step = "describe" if args.step == "pockets" else args.step
        name = args.name if args.step == "prepare" else name_of(args.status)
        steps.unfinished_attempt(step, name, args.status, args.log, args.stop_on_failure)
    elif args.step == "prepare":
        row = next(row for row in read_structures(args.table) if row["name"] == args.name)
        steps.prepare(row, args.outdir, args.status, args.log, args.program, args.option,
                      args.stop_on_failure)
    elif args.step == "describe":
        steps.describe(name_of(args.status), args.prepare_status, args.seed_prefix,
                       args.status, args.log, args.program, args.option, args.threads,
                       args.ligand, args.stop_on_failure)
    elif args.step == "pockets":
        steps.find_pockets(name_of(args.status), args.prepare_status, args.prefix, args.status,
                           args.log, args.program, args.option, args.threads,
                           args.stop_on_failure)
    elif args.step == "search":
        steps.search({name_of(path): path for path in args.described}, args.query,
                     args.collection, args.result, args.status, args.log, args.program,
                     args.option, args.threads)
    else:
        names = [name_of(path) for path in args.described]
        prepared = {name_of(path): os.path.join(os.path.dirname(path), "prepare.status")
                    for path in args.described}
        summary.write_summary(args.table, args.run_start, names, prepared,
                              dict(zip(names, args.described)), args.search_status,
                              args.result, args.summary)


def main(argv):
    args = parse_arguments(argv)
    try:
        run(args)
    except (StepFailed, steps.ProgramMissing, steps.SearchFailed, TableError) as error:
        print("workflow: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
