#!/usr/bin/python3
"""seedsearch view with hostile names: the output prefix or a protein file
name carries a Python payload that would create a marker file if PyMOL ever
ran it as code. The view renders the picture, the kept .pml is loaded in
PyMOL again, and neither creates the marker or prints an error line. Names
that cannot be written into a script safely are refused before anything is
written. A three-residue fragment keeps each rendering short; pocket B's
protein is the same fragment in B's frame, where its surface carries B's seeds.

Usage: view_script_safety_test.py SEEDSEARCH TEST_DATA_DIR WORK_DIR
Exit status 77 (skipped) when pymol is missing, after the refusal cases."""

import os
import shutil
import subprocess
import sys

SKIPPED = 77
MARKER = "marker_created_by_a_name"


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def payload(opening):
    return opening + 'import os; os.system("touch ' + MARKER + '")'


# (what, output prefix, protein file name or None for the fixture's own)
ACCEPTED = [
    ("semicolon and comment", payload("o; ") + " #", None),
    ("quotes that close the literal", payload('q"); ') + '; ("', None),
    ("brackets and quotes", payload("b')]}; ") + " #", None),
    ("innocent semicolon", "my pocket;v1", None),
    ("UTF-8 letters", "p\u00f6cket \u03b1", None),
    ("hostile protein file name", "protein_named", payload('p"); ') + '; (".pdb'),
]

REFUSED = [
    ("line end", payload("n\n"), "control character"),
    ("tab", "t\tab", "control character"),
    ("control character", "c\x01", "control character"),
    ("bytes that are not UTF-8", os.fsdecode(b"bad\xff"), "not UTF-8"),
]


def run_view(seedsearch, data, folder, prefix, protein, picture=True):
    seeds = os.path.join(data, "seedsearch", "collection")
    command = [seedsearch, "view", os.path.join(seeds, "a_three.seeds"), os.path.join(seeds, "a_turned.seeds"),
               "--protein-a", protein, "--protein-b", os.path.join(data, "seedsearch", "three_seed_site_b.pdb"),
               "-o", os.path.join(folder, prefix)]
    if not picture:
        command.append("--no-picture")
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def pymol_environment(pymol):
    # Debian's launcher starts the python3 found first on PATH.
    environment = dict(os.environ)
    environment["PATH"] = os.path.dirname(pymol) + os.pathsep + environment.get("PATH", "")
    return environment


def check_script_text(path):
    with open(path, "rb") as handle:
        text = handle.read()
    try:
        text.decode("ascii")
    except UnicodeDecodeError:
        fail("%r holds bytes beyond ASCII" % path)
    for line in text.decode("ascii").splitlines():
        # PyMOL splits comment lines at ';' as well.
        if line.startswith("#") and ";" in line:
            fail("%r: a comment line holds ';': %r" % (path, line))


def load_again(pymol, folder, script):
    """Loads the kept script in PyMOL under a plain name (PyMOL itself cuts
    a name given on its command line at ';') and returns PyMOL's output."""
    shutil.copyfile(script, os.path.join(folder, "load_again.pml"))
    run = subprocess.run([pymol, "-cq", "load_again.pml"], cwd=folder, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, env=pymol_environment(pymol), universal_newlines=True)
    if run.returncode != 0:
        fail("pymol on %r ended with %d:\n%s" % (script, run.returncode, run.stdout))
    return run.stdout


def main():
    seedsearch, data, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    fragment = os.path.join(data, "seedsearch", "three_seed_site.pdb")

    for what, prefix, reason in REFUSED:
        folder = os.path.join(work, "refused")
        os.makedirs(folder, exist_ok=True)
        run = run_view(seedsearch, data, folder, prefix, fragment, picture=False)
        err = run.stderr.decode("utf-8", "replace")
        if run.returncode != 1 or reason not in err:
            fail("%s: status %d, standard error %r" % (what, run.returncode, err))
        if os.listdir(folder):
            fail("%s: refused, but wrote %s" % (what, os.listdir(folder)))
        print("refused: %s" % what)

    pymol = shutil.which("pymol")
    if pymol is None:
        print("SKIP (rendering part): no pymol on PATH (Debian package pymol)")
        return SKIPPED

    for index, (what, prefix, protein_name) in enumerate(ACCEPTED):
        folder = os.path.join(work, "case%d" % index)
        os.makedirs(folder)
        protein = fragment
        if protein_name is not None:
            protein = os.path.join(folder, protein_name)
            shutil.copyfile(fragment, protein)
        run = run_view(seedsearch, data, folder, prefix, protein)
        marker = os.path.join(folder, MARKER)
        if run.returncode != 0:
            fail("%s: status %d\n%s%s" % (what, run.returncode, run.stdout.decode(), run.stderr.decode()))
        if os.path.exists(marker):
            fail("%s: rendering ran the name as code" % what)
        picture = os.path.join(folder, prefix + ".png")
        with open(picture, "rb") as handle:
            if handle.read(8) != b"\x89PNG\r\n\x1a\n":
                fail("%s: %r is not a PNG file" % (what, picture))
        script = os.path.join(folder, prefix + ".pml")
        check_script_text(script)
        said = load_again(pymol, folder, script)
        if os.path.exists(marker):
            fail("%s: loading the script ran the name as code" % what)
        errors = [line for line in said.splitlines() if "rror" in line]
        if errors:
            fail("%s: loading the script printed errors:\n%s" % (what, "\n".join(errors)))
        leftovers = [name for name in os.listdir(folder) if name.startswith(".")]
        if leftovers:
            fail("%s: temporary files left: %s" % (what, leftovers))
        print("rendered and loaded again: %s" % what)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
