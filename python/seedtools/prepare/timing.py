"""Where a preparation's time goes: each step's wall time, and the run's total wall
and processor time (the outside tools' included)."""

import contextlib
import os
import threading
import time


def processor_seconds():
    """User and system time of this process and of the tools it has waited for."""
    times = os.times()
    return times.user + times.system + times.children_user + times.children_system


class StepTimes:
    def __init__(self):
        self.start_wall = time.perf_counter()
        self.start_processor = processor_seconds()
        self.steps = []
        self.lock = threading.Lock()  # steps run side by side with -j

    @contextlib.contextmanager
    def step(self, name):
        start, processor = time.perf_counter(), processor_seconds()
        try:
            yield
        finally:
            with self.lock:
                self.steps.append((name, time.perf_counter() - start,
                                   processor_seconds() - processor))

    def summary(self, processor_per_step=False):
        """One line: the steps in the order they ended, then the totals. A step's
        processor time is the whole process's over the step, so steps side by side
        count each other's."""
        wall = time.perf_counter() - self.start_wall
        processor = processor_seconds() - self.start_processor
        parts = [("%s %.2f s (processor %.2f s)" if processor_per_step else "%s %.2f s")
                 % ((name, seconds, used) if processor_per_step else (name, seconds))
                 for name, seconds, used in self.steps]
        return "time: %s; total %.2f s (processor %.2f s)" % (", ".join(parts), wall, processor)
