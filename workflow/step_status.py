"""Status files: what one step did for one structure.

A step that fails writes its status instead of failing its Snakemake job, so
that one bad structure does not stop the others and the summary can name it.
A status file holds TSV lines `key<TAB>value`: step, status (ok, failed or
skipped), reason, the files made, and the start and end in seconds since the
epoch.
"""

import os
import shlex
import subprocess
import time

OK, FAILED, SKIPPED = "ok", "failed", "skipped"


class StepFailed(Exception):
    """A failed step when the configuration says a failure stops the run."""


def write_status(path, fields):
    lines = ["%s\t%s" % (key, " ".join(str(value).split()))
             for key, value in fields.items()]
    temporary = path + ".part"
    with open(temporary, "w", encoding="utf-8") as stream:
        stream.write("\n".join(lines) + "\n")
    os.replace(temporary, path)


def read_status(path):
    fields = {}
    with open(path, encoding="utf-8") as stream:
        for line in stream:
            key, _, value = line.rstrip("\n").partition("\t")
            fields[key] = value
    return fields


def last_words(log_path, marker=None):
    """The line of a log that best says why a run failed: the last one holding
    the marker, else the last line that is not empty."""
    try:
        with open(log_path, encoding="utf-8", errors="replace") as stream:
            lines = [line.strip() for line in stream if line.strip()]
    except OSError:
        return ""
    if marker:
        marked = [line for line in lines if marker in line]
        if marked:
            return marked[-1]
    return lines[-1] if lines else ""


def run_logged(command, log_path, marker=None, cwd=None):
    """Runs the command (in the folder cwd, if given) with its output appended
    to the log. Returns None on success, else the reason of the failure."""
    with open(log_path, "a", encoding="utf-8") as log:
        log.write("$ %s\n" % " ".join(shlex.quote(part) for part in command))
        log.flush()
        try:
            status = subprocess.run(command, stdout=log, stderr=subprocess.STDOUT,
                                    stdin=subprocess.DEVNULL, cwd=cwd,
                                    check=False).returncode
        except OSError as error:
            log.write("cannot run %s: %s\n" % (command[0], error.strerror))
            return "cannot run %s: %s" % (command[0], error.strerror)
    if status == 0:
        return None
    words = last_words(log_path, marker)
    return "exit status %d: %s" % (status, words) if words else "exit status %d" % status


def finish_run(path, fields, started, stop_on_failure, reason, **outputs):
    """Ends a step that ran a program: OK with its outputs when reason is None,
    otherwise FAILED with the reason."""
    if reason is None:
        fields.update(status=OK, **outputs)
    else:
        fields.update(status=FAILED, reason=reason)
    finish(path, fields, started, stop_on_failure)


def finish(path, fields, started, stop_on_failure):
    """Writes the status with its times; a failure stops the run if asked to."""
    fields["start"] = "%.3f" % started
    fields["end"] = "%.3f" % time.time()
    write_status(path, fields)
    if fields["status"] == FAILED and stop_on_failure:
        raise StepFailed("%s of %s failed (stop_on_failure is set): %s"
                         % (fields["step"], fields.get("name", "?"), fields.get("reason", "")))
