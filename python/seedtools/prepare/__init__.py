"""Preparation of a protein structure into the inputs of seeddesc; `main` is the
command line of scripts/prepare."""

from .cli import main

__all__ = ["main"]
