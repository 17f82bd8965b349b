"""The outside programs and Debian's Python modules a preparation drives."""

import csv
import importlib
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

from .errors import PrepareError, step_failure

# Program name -> Debian package that provides it.
TOOLS = (("pdb2pqr", "pdb2pqr"), ("apbs", "apbs"), ("obabel", "openbabel"))
# Debian modules the run imports: module -> package.
MODULES = (("gemmi", "python3-gemmi"), ("pdbfixer", "python3-pdbfixer"),
           ("rdkit", "python3-rdkit"))


def debian_module(name):
    """Import a module that only Debian's Python has, naming its package when missing."""
    try:
        return importlib.import_module(name)
    except ImportError:
        package = dict(MODULES)[name.split(".")[0]]
        raise PrepareError("the Python module %s is not importable by %s; install the "
                           "Debian package %s and run the script with /usr/bin/python3"
                           % (name, sys.executable, package))


def find_tools():
    """Paths of the three programs; a missing one names its Debian package."""
    found, missing = {}, []
    for program, package in TOOLS:
        path = shutil.which(program)
        if path is None:
            missing.append("'%s' (Debian package %s)" % (program, package))
        else:
            found[program] = path
    if missing:
        packages = " ".join(package for program, package in TOOLS if program not in found)
        raise PrepareError("not installed: %s; install with: apt-get install %s"
                           % (", ".join(missing), packages))
    return found


def tool_reason(output, status):
    """The tool's own words for its failure: its first CRITICAL or error line (a
    traceback's last line says less), else its last line."""
    lines = [line.strip() for line in output.splitlines() if line.strip()]
    for pattern in (r"CRITICAL\b", r"ERROR\b", r".*\berror\b"):
        for line in lines:
            if re.match(pattern, line, 0 if pattern[0] != "." else re.I):
                return re.sub(r"^(CRITICAL|ERROR)\s*:\s*", "", line)
    return lines[-1] if lines else "exit status %d and no output" % status


def run_tool(log, command, cwd, step, tool, path, check=True, environment=None):
    """Runs one program into the log; a failure names the step, the tool, the file
    and the tool's reason. With check=False the (status, output) are returned."""
    log.write("$ " + " ".join(shlex.quote(part) for part in command))
    try:
        result = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                text=True, errors="replace", env=environment)
    except OSError as error:
        raise step_failure(step, tool, path, "could not be started: %s" % error.strerror)
    log.write(result.stdout)
    if not check:
        return result.returncode, result.stdout
    if result.returncode != 0:
        raise step_failure(step, tool, path, tool_reason(result.stdout, result.returncode))
    return result.stdout


def default_version_cache():
    """The cache of the tools' version texts, shared by every run of this user."""
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "seedtools", "tool-versions.tsv")


def tool_identity(path):
    """What changes when a tool is installed anew: its real path, time and size."""
    real = os.path.realpath(path)
    status = os.stat(real)
    return "%s\t%d\t%d" % (real, status.st_mtime_ns, status.st_size)


# The cache is a table of tab-separated fields without quoting: the version
# texts are single lines with their tabs made blanks.
CACHE_DIALECT = {"delimiter": "\t", "quoting": csv.QUOTE_NONE, "quotechar": None,
                 "lineterminator": "\n"}


def read_version_cache(path):
    entries = {}
    try:
        with open(path, encoding="utf-8", newline="") as handle:
            for fields in csv.reader(handle, **CACHE_DIALECT):
                if len(fields) == 4:
                    entries["\t".join(fields[:3])] = fields[3]
    except (OSError, csv.Error):
        pass
    return entries


def write_version_cache(path, entries):
    """Written whole and renamed into place, so that runs side by side never read a
    half-written cache; a cache that cannot be written is only a lost shortcut."""
    try:
        os.makedirs(os.path.dirname(path), exist_ok=True)
        handle, temporary = tempfile.mkstemp(prefix=".tool-versions-", dir=os.path.dirname(path))
        with os.fdopen(handle, "w", encoding="utf-8", newline="") as out:
            table = csv.writer(out, **CACHE_DIALECT)
            for key in sorted(entries):
                table.writerow(key.split("\t") + [entries[key]])
        os.replace(temporary, path)
    except (OSError, csv.Error):
        pass


def query_version(program, path, flag, work):
    """First line of the program's version text. Run in the work folder: APBS leaves
    its io.mc file wherever it starts."""
    try:
        result = subprocess.run([path, flag], cwd=work, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                text=True, errors="replace")
    except OSError as error:
        return "%s (%s)" % (program, error.strerror)
    lines = [line.strip() for line in result.stdout.splitlines() if line.strip()]
    return lines[0].replace("\t", " ") if lines else program + " (no version text)"


def tool_versions(log, tools, work, cache=None):
    """Each program's version for the log, asked once per installed copy: starting
    pdb2pqr only to ask takes most of a second, and a workflow prepares many
    structures with the same tools. With cache None every program is asked."""
    entries = read_version_cache(cache) if cache else {}
    versions, asked = [], False
    for program, flag in (("pdb2pqr", "--version"), ("apbs", "--version"), ("obabel", "-V")):
        try:
            key = tool_identity(tools[program])
        except OSError:
            key = None
        if key is None or key not in entries:
            text = query_version(program, tools[program], flag, work)
            if key is not None:
                entries[key] = text
                asked = True
        else:
            text = entries[key]
        versions.append(text)
    if cache and asked:
        write_version_cache(cache, entries)
    log.write("Tools: " + "; ".join(versions))
