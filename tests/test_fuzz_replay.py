"""The replay of the module fuzz harnesses without atheris: the input decoder
both fuzzing and replay use, the runner's verdicts, and the harnesses'
reference-count oracle, which garbage freed by the collector must not fool."""

import gc
import struct
import subprocess
import sys

import pytest

from conftest import ROOT, run_python

FUZZ = ROOT / "fuzz"
SEEDS = FUZZ / "seeds"
sys.path.insert(0, str(FUZZ))

import random_objects  # noqa: E402
from fuzzed_data import FuzzedData  # noqa: E402


def replay(*args):
    return subprocess.run(
        [sys.executable, str(FUZZ / "replay.py"), *map(str, args)], capture_output=True, text=True, timeout=600
    )


@pytest.mark.parametrize(
    "data,calls,expected",
    [
        (
            b"",
            [("ConsumeBool",), ("ConsumeIntInRange", -3, 3), ("ConsumeBytes", 4), ("ConsumeUnicode", 5)],
            [False, -3, b"", ""],
        ),
        (b"\x01\x00\xff", [("ConsumeBool",), ("ConsumeBool",), ("ConsumeIntInRange", 0, 9)], [True, False, 5]),
        (b"\x2c\x01", [("ConsumeIntInRange", 0, 300)], [300]),
        (b"\x2d\x01", [("ConsumeIntInRange", 0, 300)], [0]),
        (b"\x05\x07", [("ConsumeIntInRange", 2**31 - 3, 2**31 - 1), ("ConsumeIntInRange", 7, 7)], [2**31 - 1, 7]),
        (b"\x04", [("PickValueInList", ["a", "b", "c"])], ["b"]),
        (b"abcdef", [("ConsumeBytes", 2), ("ConsumeBytes", 9), ("ConsumeBytes", 1)], [b"ab", b"cdef", b""]),
        (b"\x00\x41\xc2\x7f", [("ConsumeUnicode", 2), ("ConsumeUnicode", 1)], ["AB", ""]),
        (b"\x01\x00\xd8", [("ConsumeUnicode", 1)], ["\ud800"]),
        (b"\x01\x00\xd8", [("ConsumeUnicodeNoSurrogates", 1)], ["\ue000"]),
        (b"\x02\x00\xf6\x01", [("ConsumeUnicode", 3)], ["\U0001f600"]),
        (b"\x01\x04", [("ConsumeFloat",)], [float("inf")]),
        (b"\x00" + struct.pack("<d", 2.5), [("ConsumeFloat",)], [2.5]),
    ],
)
def test_decoder_reads_front_to_back_and_gives_the_smallest_values_when_empty(data, calls, expected):
    # Saved inputs mean what this mapping makes of them: a change here would
    # silently turn every reproducer into some other input.
    fdp = FuzzedData(data)
    assert [getattr(fdp, name)(*args) for name, *args in calls] == expected


def test_decoder_refuses_empty_choices():
    with pytest.raises(ValueError):
        FuzzedData(b"\x01").ConsumeIntInRange(3, 2)
    with pytest.raises(ValueError):
        FuzzedData(b"\x01").PickValueInList([])


@pytest.mark.parametrize("harness", ["pairing", "index", "lookup"])
def test_every_harness_replays_its_saved_inputs(harness):
    proc = replay(harness, SEEDS / harness)
    assert proc.returncode == 0, proc.stderr
    count = sum(1 for p in (SEEDS / harness).iterdir() if p.is_file())
    assert proc.stdout == f"{harness}: {count} inputs replayed\n"


def test_a_failing_input_stops_the_replay_and_is_named(tmp_path):
    # A stand-in lookup that fails the way a faulty module would.
    code = f"""
import sys
sys.path.insert(0, {str(FUZZ)!r})
import replay, fuzz_lookup
def broken(*args):
    raise SystemError("returned NULL without setting an exception")
fuzz_lookup.find_key_by_string_wrapper = broken
sys.exit(replay.replay("lookup", [{str(SEEDS / "lookup")!r}]))
"""
    proc = run_python(code)
    assert proc.returncode == 1
    assert "SystemError: returned NULL without setting an exception" in proc.stderr
    assert proc.stderr.rstrip().endswith("failed (above)")
    assert f"lookup: input {SEEDS / 'lookup'}" in proc.stderr


@pytest.mark.parametrize(
    "args,message",
    [
        (["nonesuch", SEEDS / "lookup"], "unknown harness 'nonesuch'"),
        (["lookup", "{empty}"], "lookup: no inputs in"),
        (["lookup", "{empty}/missing.bin"], "FileNotFoundError"),
    ],
)
def test_nothing_to_replay_is_an_error(tmp_path, args, message):
    proc = replay(*(str(a).format(empty=tmp_path) for a in args))
    assert proc.returncode in (1, 2)
    assert message in proc.stderr


def test_reference_counts_ignore_garbage_the_collector_frees_between_counts():
    # Earlier inputs leave cycles (an exception, its traceback, the frames)
    # holding shared objects such as the lookup's interned names; the
    # collector may free them in the middle of a later input's call, which
    # once made the lookup harness report a change for the saved input
    # fuzz/seeds/lookup/collector_frees_earlier_cycles.bin.
    name = "".join(["for", "ms"])
    was_enabled = gc.isenabled()
    gc.disable()
    try:
        cycle = [name]
        cycle.append(cycle)
        del cycle
        before = random_objects.refcounts([name])
        gc.collect()
        assert random_objects.refcounts([name]) == before
    finally:
        if was_enabled:
            gc.enable()
