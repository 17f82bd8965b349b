"""The one failure type of a preparation."""


class PrepareError(Exception):
    """A failure with the message to show the user."""


def step_failure(step, tool, path, reason):
    """The failure of one step: what was done, by which tool, on which file, and why."""
    return PrepareError("step '%s' failed: %s on %s: %s" % (step, tool, path, reason))
