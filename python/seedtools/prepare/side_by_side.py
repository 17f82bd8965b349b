"""Independent steps of a preparation run side by side with -j."""

import concurrent.futures

from .log import DeferredLog


def run_side_by_side(jobs, log, tasks):
    """Runs the tasks, [(function of a log, ...)], in threads when jobs > 1: the
    outside tools they start are separate processes, so threads suffice. Each task's
    log lines and failure come out in the order the tasks are given. Returns their
    results in that order."""
    if jobs <= 1 or len(tasks) < 2:
        return [task(log) for task in tasks]
    logs = [DeferredLog() for _ in tasks]
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(jobs, len(tasks))) as pool:
        futures = [pool.submit(task, task_log) for task, task_log in zip(tasks, logs)]
        concurrent.futures.wait(futures)
    results = []
    for future, task_log in zip(futures, logs):
        task_log.replay(log)
        results.append(future.result())
    return results
