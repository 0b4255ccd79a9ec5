"""Shared set-up of the module's tests: the module comes from the build tree under test."""

import os
import pathlib

import pytest

BUILD_DIR = pathlib.Path(os.environ.get("HELIXOR_BUILD_DIR", "build")).resolve()
SOURCE_DIR = pathlib.Path(__file__).resolve().parents[2]


@pytest.fixture(scope="session")
def helixor():
    import helixor as module

    where = pathlib.Path(module.__file__).resolve()
    assert BUILD_DIR in where.parents, f"helixor imported from {where}, not from {BUILD_DIR}"
    return module


@pytest.fixture(scope="session")
def python_path(helixor):
    """The folder that holds the package, for PYTHONPATH of a child interpreter."""
    return str(pathlib.Path(helixor.__file__).resolve().parents[1])


@pytest.fixture(scope="session")
def build_dir():
    return BUILD_DIR


@pytest.fixture(scope="session")
def source_dir():
    return SOURCE_DIR
