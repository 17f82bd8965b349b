"""Where the seedtools tests find the programs and the fixtures: CTest passes
them on the command line (tests/python/CMakeLists.txt)."""

import os
import types

import pytest

PROGRAMS = ("seeddesc", "seedmatch", "seedconvert", "seedsearch", "seedpockets")


def pytest_addoption(parser):
    for program in PROGRAMS:
        parser.addoption(f"--{program}", required=True, help=f"the built {program}")
    parser.addoption("--source", required=True, help="the repository's folder")


@pytest.fixture(scope="session")
def paths(request):
    source = request.config.getoption("--source")
    found = {program: request.config.getoption(f"--{program}") for program in PROGRAMS}
    return types.SimpleNamespace(source=source, data=os.path.join(source, "tests", "data"),
                                 examples=os.path.join(source, "examples"), **found)
