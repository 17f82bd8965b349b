"""Tools around the pocket descriptors: preparing structures, evaluating rankings,
building the evaluation set, and (once the project is built) the compiled
descriptor and search functions.

The pure-Python modules import without the compiled part, so the scripts run from
a source tree; the compiled functions are looked up on first use. The pocket
functions below (seedtools.pockets) take the programs' defaults and say so in
their docstrings; called without the compiled module they raise ImportError.
"""

import importlib
import importlib.util

from .pockets import (ResultsPage, compare, describe, find_pockets, pack, read_pocket, results_page, search,
                      write_pocket)


def __getattr__(name):
    # `from seedtools import devset` asks for the attribute before importing the
    # submodule: pure submodules must not be looked up in the compiled one.
    if name.startswith("__") or importlib.util.find_spec(__name__ + "." + name) is not None:
        raise AttributeError("module 'seedtools' has no attribute %r" % name)
    try:
        native = importlib.import_module(__name__ + "._native")
    except ImportError as error:
        raise ImportError("seedtools.%s needs the compiled module seedtools._native: build the "
                          "project (make build) and put BUILD/python on PYTHONPATH (%s)"
                          % (name, error)) from error
    try:
        return getattr(native, name)
    except AttributeError:
        raise AttributeError("module 'seedtools' has no attribute %r" % name) from None
