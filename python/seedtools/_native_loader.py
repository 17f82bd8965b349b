"""Finds the compiled module, or says how to get it."""

import importlib

_BUILD_HINT = (
    "the compiled module seedtools._native is missing: build the project "
    "(`make` in the repository) and put BUILD/python on PYTHONPATH, "
    "or install it with `make install PREFIX=...`"
)


def native():
    """The module seedtools._native; ImportError with how to build it when it is missing."""
    try:
        return importlib.import_module("seedtools._native")
    except ImportError as error:
        raise ImportError(f"{_BUILD_HINT} ({error})") from error
