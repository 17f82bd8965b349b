"""The summary of a workflow run: counts, failed structures and times."""

import os
import time

from step_status import FAILED, OK, read_status


def _duration(seconds):
    minutes, seconds = divmod(round(seconds), 60)
    hours, minutes = divmod(minutes, 60)
    if hours:
        return "%d h %02d min %02d s" % (hours, minutes, seconds)
    if minutes:
        return "%d min %02d s" % (minutes, seconds)
    return "%d s" % seconds


def _result_rows(path):
    """Rows below the header line of a TSV file; 0 for an empty file."""
    with open(path, encoding="utf-8") as stream:
        lines = [line for line in stream if line.strip() and not line.startswith("#")]
    return max(len(lines) - 1, 0)


def _step_seconds(statuses):
    return sum(float(s["end"]) - float(s["start"]) for s in statuses)


def write_summary(table_path, run_start_path, names, prepare_paths, describe_paths,
                  search_status_path, result_path, summary_path):
    """prepare_paths and describe_paths map each name to its status file."""
    prepared = [read_status(prepare_paths[name]) for name in names]
    described = [read_status(describe_paths[name]) for name in names]
    search = read_status(search_status_path)
    given = sum(1 for s in prepared if s["status"] == OK and s.get("reason") == "prepared set given")
    failed = [(name, p if p["status"] == FAILED else d)
              for name, p, d in zip(names, prepared, described)
              if p["status"] == FAILED or d["status"] == FAILED]
    with open(run_start_path, encoding="utf-8") as stream:
        run_start = float(stream.read())

    lines = [
        "Structures: %d in %s" % (len(names), table_path),
        "Prepared: %d (%d from prepared sets given in the table)"
        % (sum(1 for s in prepared if s["status"] == OK), given),
        "Described: %d seed files" % sum(1 for s in described if s["status"] == OK),
        "Failed: %d" % len(failed),
    ]
    lines += ["  %s\t%s\t%s" % (name, status["step"], status.get("reason", ""))
              for name, status in failed]
    mode = ("every pocket against every other" if search["mode"] == "all"
            else "%s against the collection" % search["mode"])
    if search["status"] == OK:
        lines.append("Search: %s, %s pockets in the collection -> %s (%d rows)"
                     % (mode, search["pockets"], result_path, _result_rows(result_path)))
    else:
        lines.append("Search: not run (%s); %s is empty" % (search["reason"], result_path))
    lines += [
        "Time: %s for this run; the steps took prepare %s, describe %s, search %s "
        "(summed over structures, steps kept from earlier runs included)"
        % (_duration(time.time() - run_start), _duration(_step_seconds(prepared)),
           _duration(_step_seconds(described)), _duration(_step_seconds([search]))),
        "Written: %s" % time.strftime("%Y-%m-%d %H:%M:%S UTC", time.gmtime()),
    ]
    with open(summary_path, "w", encoding="utf-8") as stream:
        stream.write("\n".join(lines) + "\n")


def failure_line(names, prepare_paths, describe_paths, summary_path):
    """The line the terminal shows at the end of a run where structures failed, or
    None: how many, the first names, and where the summary lists them all."""
    failed = []
    for name in names:
        for path in (prepare_paths[name], describe_paths[name]):
            if os.path.exists(path) and read_status(path)["status"] == FAILED:
                failed.append(name)
                break
    if not failed:
        return None
    shown = ", ".join(failed[:5]) + (", ..." if len(failed) > 5 else "")
    return "%d of %d structures failed: %s (see %s)" % (len(failed), len(names), shown, summary_path)
