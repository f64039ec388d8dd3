"""Every example in the README runs as written and prints what the README shows."""

import doctest
import os
import re
import shlex
import shutil
import subprocess
import sys

import pytest

from conftest import EXAMPLES, ROOT

README = ROOT / "README.md"


@pytest.fixture
def example_copy(tmp_path, monkeypatch):
    work = tmp_path / "examples"
    shutil.copytree(EXAMPLES, work)
    monkeypatch.chdir(work)
    return work


def test_python_examples(example_copy):
    # A closing code fence ends an example's expected output, as a blank line would.
    text = re.sub(r"^```.*$", "", README.read_text(encoding="utf-8"), flags=re.M)
    test = doctest.DocTestParser().get_doctest(text, {}, "README.md", str(README), 0)
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    runner.run(test)
    result = runner.summarize(verbose=False)
    assert result.attempted > 10
    assert result.failed == 0


def console_sessions():
    """(command, expected output lines, output may go on) for each `$ ` line."""
    text = README.read_text(encoding="utf-8")
    for block in re.findall(r"```console\n(.*?)```", text, flags=re.S):
        for session in re.split(r"^\$ ", block, flags=re.M)[1:]:
            command, *output = session.rstrip("\n").split("\n")
            truncated = bool(output) and output[-1] == "..."
            yield command, output[:-1] if truncated else output, truncated


@pytest.mark.parametrize("command,expected,truncated", list(console_sessions()))
def test_console_examples(example_copy, command, expected, truncated):
    argv = shlex.split(command)
    assert argv[0] == "vernify"
    env = {k: v for k, v in os.environ.items() if k not in ("COLUMNS", "PAIR_MARGIN")}
    proc = subprocess.run(
        [sys.executable, "-m", "c_vernifier", *argv[1:]], capture_output=True, text=True, env=env, timeout=300
    )
    assert proc.returncode == 0, proc.stderr
    lines = proc.stdout.splitlines()
    assert (lines[: len(expected)] if truncated else lines) == expected
