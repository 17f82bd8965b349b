"""The run's log: every tool's output goes to the log file, and the lines meant for
the user also to standard output."""

import logging
import sys

# Level of the lines the user sees on the terminal as well as in the file.
NOTE = logging.INFO
DETAIL = logging.DEBUG


class RunLog:
    """One preparation's log file, through a logger of its own (not registered with
    logging's manager, so runs side by side never share handlers)."""

    def __init__(self, path):
        self.path = path
        self.logger = logging.Logger("prepare", DETAIL)
        self.file = logging.FileHandler(path, mode="w", encoding="utf-8")
        self.file.setFormatter(logging.Formatter("%(message)s"))
        self.logger.addHandler(self.file)
        self.console = logging.StreamHandler(sys.stdout)
        self.console.setLevel(NOTE)
        self.console.setFormatter(logging.Formatter("prepare: %(message)s"))
        self.logger.addHandler(self.console)

    def write(self, text):
        """Lines for the log file only; a text ending in a newline gets no second one."""
        self.logger.log(DETAIL, text[:-1] if text.endswith("\n") else text)

    def note(self, text):
        """A line for both the user and the log."""
        self.logger.log(NOTE, text)

    def close(self):
        for handler in (self.file, self.console):
            handler.flush()
            self.logger.removeHandler(handler)
        self.file.close()


class DeferredLog:
    """The log of a step that runs beside others: its lines are kept and written into
    the run's log once the step is over, so that the log reads in the order the steps
    were declared, whatever the order they ran in."""

    def __init__(self):
        self.lines = []

    def write(self, text):
        self.lines.append((DETAIL, text))

    def note(self, text):
        self.lines.append((NOTE, text))

    def replay(self, log):
        for level, text in self.lines:
            (log.note if level == NOTE else log.write)(text)
