"""A stop signal ends the tool within a short time even while a key that
nothing bounds (one only std::regex serves) backtracks on a cue: the files
written so far stay whole, no temporary file is left, the summary is
printed and the exit status is 130."""

import json
import os
import signal
import subprocess
import sys
import time

import pytest

from conftest import child_env

# Backtracks exponentially over the run of "a" and fails at "b"; the empty
# lookahead keeps it with std::regex.
SLOW_KEY = r"(a|aa)*c(?=)"
CUE = "1\n00:00:01,000 --> 00:00:02,000\n{}\n"


def _slow_run(tmp_path, jobs):
    (tmp_path / "words.json").write_text(json.dumps({SLOW_KEY: "X"}))
    (tmp_path / "season").mkdir()
    (tmp_path / "season" / "a.srt").write_text(CUE.format("c c"))
    (tmp_path / "season" / "b.srt").write_text(CUE.format("c " + "a" * 90 + "b"))
    (tmp_path / "tmp").mkdir()
    return subprocess.Popen(
        [sys.executable, "-m", "c_vernifier", "overwrite", "words.json", "season", "--out", "out", "--jobs", jobs],
        cwd=tmp_path,
        env=child_env({"TMPDIR": str(tmp_path / "tmp")}),
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        text=True,
        start_new_session=True,
    )


def _wait_for(path, proc):
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and proc.poll() is None:
        if path.exists():
            return
        time.sleep(0.01)
    pytest.fail(f"{path.name} did not appear")


def test_the_slow_key_has_no_bound():
    from c_vernifier import Rewriter

    rewriter = Rewriter.from_mapping({SLOW_KEY: "X", "(a|aa)*c": "Y", "sensei": "Z"})
    assert rewriter.unbounded_keys == (SLOW_KEY,)
    assert rewriter.engines == {"plain": 1, "pcre2": 1, "std::regex": 1}


# With one process the stuck engine thread is left behind; with several, the
# worker that runs the key is killed (results are written by the parent).
@pytest.mark.parametrize("jobs", ["1", "2"])
@pytest.mark.parametrize("ctrl_c", [True, False], ids=["ctrl-c", "sigterm"])
def test_a_stop_signal_ends_a_key_that_runs_on(tmp_path, ctrl_c, jobs):
    proc = _slow_run(tmp_path, jobs)
    _wait_for(tmp_path / "out" / "a.srt", proc)
    time.sleep(0.5)  # b.srt is in the engine by now, for good
    assert proc.poll() is None
    if ctrl_c:
        os.killpg(proc.pid, signal.SIGINT)
    else:
        proc.send_signal(signal.SIGTERM)
    sent = time.monotonic()
    out, err = proc.communicate(timeout=60)
    assert proc.returncode == 130 and time.monotonic() - sent < 10
    assert out.splitlines()[-1] == "1 changed, 0 unchanged, 0 skipped, 0 failed, 1 cancelled"
    assert err == "vernify: interrupted; 1 file not started\n"
    assert os.listdir(tmp_path / "out") == ["a.srt"]
    assert (tmp_path / "out" / "a.srt").read_text() == CUE.format("X X")
    assert os.listdir(tmp_path / "tmp") == []
