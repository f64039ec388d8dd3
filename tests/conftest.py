import importlib.util
import os
import pathlib
import subprocess
import sys
import sysconfig
import textwrap

import pytest

TESTS = pathlib.Path(__file__).resolve().parent
ROOT = TESTS.parent
EXAMPLES = ROOT / "examples"


def run_python(code, env=None, cwd=None):
    """Runs `code` in a fresh interpreter; returns the completed process."""
    full_env = dict(os.environ)
    full_env.pop("PAIR_MARGIN", None)
    full_env.update(env or {})
    return subprocess.run(
        [sys.executable, "-c", textwrap.dedent(code)],
        capture_output=True, text=True, env=full_env, cwd=cwd, timeout=120,
    )


@pytest.fixture(scope="session")
def toolkit_probe(tmp_path_factory):
    """A test-only extension built from tests/toolkit_probe with the binding toolkit."""
    out = tmp_path_factory.mktemp("probe")
    target = out / ("toolkit_probe" + sysconfig.get_config_var("EXT_SUFFIX"))
    cmd = [
        os.environ.get("CXX", "g++"), "-std=c++17", "-O1", "-Wall", "-Wextra", "-Werror",
        "-shared", "-fPIC",
        "-I" + sysconfig.get_paths()["include"],
        "-I" + str(ROOT / "modules" / "binding_kit"),
        str(TESTS / "toolkit_probe" / "probe.cpp"), "-o", str(target),
    ]
    subprocess.run(cmd, check=True)
    spec = importlib.util.spec_from_file_location("toolkit_probe", target)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


@pytest.fixture
def workdir(tmp_path, monkeypatch):
    """Runs the test inside an empty working directory (result names are relative)."""
    monkeypatch.chdir(tmp_path)
    return tmp_path
