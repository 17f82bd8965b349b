"""The outside programs and Debian's Python modules a preparation drives."""

import importlib
import re
import shlex
import shutil
import subprocess
import sys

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


def run_tool(log, command, cwd, step, tool, path, check=True):
    """Runs one program into the log; a failure names the step, the tool, the file
    and the tool's reason. With check=False the (status, output) are returned."""
    log.write("$ " + " ".join(shlex.quote(part) for part in command))
    try:
        result = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                text=True, errors="replace")
    except OSError as error:
        raise step_failure(step, tool, path, "could not be started: %s" % error.strerror)
    log.write(result.stdout)
    if not check:
        return result.returncode, result.stdout
    if result.returncode != 0:
        raise step_failure(step, tool, path, tool_reason(result.stdout, result.returncode))
    return result.stdout


def tool_versions(log, tools, work):
    """First line of each program's version text, for the log. Run in the work folder:
    APBS leaves its io.mc file wherever it starts."""
    versions = []
    for program, flag in (("pdb2pqr", "--version"), ("apbs", "--version"), ("obabel", "-V")):
        try:
            result = subprocess.run([tools[program], flag], cwd=work, stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                    text=True, errors="replace")
            lines = [line for line in result.stdout.splitlines() if line.strip()]
            versions.append(lines[0] if lines else program + " (no version text)")
        except OSError as error:
            versions.append("%s (%s)" % (program, error.strerror))
    log.write("Tools: " + "; ".join(versions))
