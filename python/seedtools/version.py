"""The project's version and the commit a copy was made from, for --version.

The version is the VERSION file at the top of the repository, which the C++
programs read too; the commit is asked of git where the package lies in a
checkout."""

import argparse
import os
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def project_version(root=ROOT):
    try:
        with open(os.path.join(root, "VERSION"), encoding="utf-8") as handle:
            return handle.read().strip() or "unknown"
    except OSError:
        return "unknown"


def commit(root=ROOT):
    """The checked-out commit's short hash, with '-dirty' when tracked files differ
    from it; 'unknown' outside a git checkout."""
    def git(*arguments):
        return subprocess.run(["git", "-C", root] + list(arguments), stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, text=True,
                              check=True).stdout.strip()
    try:
        head = git("rev-parse", "--short=12", "HEAD")
        changed = git("status", "--porcelain", "--untracked-files=no")
    except (OSError, subprocess.CalledProcessError):
        return "unknown"
    return head + "-dirty" if changed else head


def version_text(program, root=ROOT):
    return "%s %s (commit %s)" % (program, project_version(root), commit(root))


def add_version_option(parser):
    """--version prints the program's name, version and commit and ends the run; git
    is asked only then."""
    class Version(argparse.Action):
        def __call__(self, parser, namespace, values, option_string=None):
            print(version_text(parser.prog))
            parser.exit()
    parser.add_argument("--version", action=Version, nargs=0,
                        help="print the project's version and commit, and end")
