"""vernify sync and shift: the map printed, the target retimed faithfully, refusals
and every output problem leave the folder as it was; pair and merge with --rule and --sync."""

import json
import os
import random

import pytest

from c_vernifier import cue_sync
from c_vernifier.tracks import read_track
from conftest import tree, vernify, write_track


def film(seed, count=150, shift_ms=0):
    """(start, end, text) lines of 0.8-5 s with gaps of 0.1-4 s, moved by `shift_ms`."""
    rng = random.Random(seed)
    lines, start = [], 5000
    for index in range(count):
        length = rng.randrange(800, 5000)
        lines.append((start + shift_ms, start + length + shift_ms, f"line {index}"))
        start += length + rng.randrange(100, 4000)
    return lines


@pytest.fixture
def work(tmp_path):
    write_track(tmp_path / "ref.srt", film(1))
    write_track(tmp_path / "late.srt", film(1, shift_ms=2350))
    # A line of a second every 8 s: no map lays the film's lines on it.
    write_track(tmp_path / "sparse.srt", [(k * 8000, k * 8000 + 1000, f"beep {k}") for k in range(60)])
    return tmp_path


def test_sync_prints_the_map_and_writes_the_target_retimed(work):
    proc = vernify("sync", "ref.srt", "late.srt", "-o", "fixed.srt", cwd=work)
    assert (proc.returncode, proc.stderr) == (0, "")
    first, second = proc.stdout.splitlines()
    assert first.startswith("offset \u22122.350 s; score ") and second == "retimed late.srt -> fixed.srt"
    assert (work / "fixed.srt").read_bytes() == (work / "ref.srt").read_bytes()


def test_sync_refuses_tracks_that_do_not_match_and_writes_nothing(work):
    before = tree(work)
    proc = vernify("sync", "sparse.srt", "ref.srt", "-o", "fixed.srt", cwd=work)
    assert (proc.returncode, proc.stdout) == (1, "")
    assert proc.stderr.startswith("vernify: cannot sync ref.srt to sparse.srt: the tracks do not match: score 0.")
    assert proc.stderr.endswith(f" is below {cue_sync.DEFAULT_MIN_SCORE:.2f}; nothing was written\n")
    assert tree(work) == before


@pytest.mark.parametrize(
    "args,printed,times",
    [
        (["--by", "-2.5s"], "offset \u22122.500 s", [(0, 0), (2500, 3500)]),  # before zero: zero
        (["--by=+1:02.300"], "offset +62.300 s", [(62_300, 63_300), (67_300, 68_300)]),
        (["--by", "150ms", "--fps", "25:25"], "offset +0.150 s", [(150, 1150), (5150, 6150)]),
        (["--fps", "23.976:25"], "offset +0.000 s; 23.976 \u2192 25 fps", [(0, 959), (4795, 5754)]),
    ],
)
def test_shift(tmp_path, args, printed, times):
    write_track(tmp_path / "a.srt", [(0, 1000, "first"), (5000, 6000, "second")])
    proc = vernify("shift", "a.srt", *args, "-o", "b.srt", cwd=tmp_path)
    assert (proc.returncode, proc.stderr) == (0, "")
    assert proc.stdout == f"{printed}\nretimed a.srt -> b.srt\n"
    assert [(c["start"], c["end"]) for c in read_track(tmp_path / "b.srt")] == times


@pytest.mark.parametrize(
    "args,status,message",
    [
        (["shift", "a.srt", "-o", "b.srt"], 2, "vernify: shift needs --by or --fps\n"),
        (["shift", "a.srt", "--by", "soon", "-o", "b.srt"], 2, "expected a time such as -2.5s"),
        (["shift", "a.srt", "--fps", "25", "-o", "b.srt"], 2, "expected frame rates as FROM:TO"),
        (["shift", "a.srt", "--by", "1s"], 2, "required: -o/--output"),
        (["shift", "a.srt", "--by", "1s", "-o", "./a.srt", "--force"], 2, "would replace a track it is made from"),
        (["shift", "a.srt", "--by", "1s", "-o", "b.ass"], 2, "vernify: b.ass: the result must end in .srt, as a.srt\n"),
        (["shift", "a.srt", "--by", "1s", "-o", "taken.srt"], 1, "vernify: taken.srt exists; --force replaces it\n"),
        (["shift", "a.srt", "--by", "1s", "-o", "dir.srt", "--force"], 1, "vernify: cannot write dir.srt: Is a dir"),
        (["shift", "missing.srt", "--by", "1s", "-o", "b.srt"], 1, "vernify: cannot read missing.srt: No such file"),
        (["sync", "ref.srt", "a.srt", "-o", "ref.srt", "--force"], 2, "would replace a track it is made from"),
        (["sync", "ref.srt", "a.srt", "-o", "taken.srt"], 1, "vernify: taken.srt exists; --force replaces it\n"),
        (["sync", "ref.srt", "a.srt", "-o", "out.vtt"], 2, "the result must end in .srt, as a.srt"),
        (["sync", "ref.srt", "empty.srt", "-o", "out.srt"], 1, "the target has no cues; nothing was written\n"),
        (["sync", "ref.srt", "a.srt", "-o", "o.srt", "--min-score", "2"], 2, "expected a score from 0 to 1"),
    ],
)
def test_problems_write_nothing(tmp_path, args, status, message):
    write_track(tmp_path / "a.srt", [(0, 1000, "first")])
    write_track(tmp_path / "ref.srt", [(0, 1000, "first")])
    (tmp_path / "empty.srt").write_bytes(b"")
    (tmp_path / "taken.srt").write_bytes(b"earlier result")
    (tmp_path / "dir.srt").mkdir()
    before = tree(tmp_path)
    proc = vernify(*args, cwd=tmp_path)
    assert (proc.returncode, proc.stdout) == (status, "")
    assert len(proc.stderr.splitlines()) == 1 and message in proc.stderr
    assert tree(tmp_path) == before


def test_force_replaces_an_earlier_result(tmp_path):
    write_track(tmp_path / "a.srt", [(0, 1000, "first")])
    (tmp_path / "b.srt").write_bytes(b"earlier result")
    proc = vernify("shift", "a.srt", "--by", "1s", "-o", "b.srt", "--force", cwd=tmp_path)
    assert proc.returncode == 0, proc.stderr
    assert [c["start"] for c in read_track(tmp_path / "b.srt")] == [1000]


def test_pair_reports_lone_cues_with_the_overlap_rule_and_the_share_in_the_table(tmp_path):
    # Overlapping by 3.2 s while starts and ends lie 1.1 s apart: the overlap rule pairs them.
    write_track(tmp_path / "a.srt", [(185_056, 189_345, "A line"), (200_000, 201_000, "A alone")])
    write_track(tmp_path / "b.srt", [(186_167, 190_417, "B line")])
    groups = json.loads(vernify("pair", "a.srt", "b.srt", cwd=tmp_path).stdout)
    assert [([c["text"] for c in g["original"]], [c["text"] for c in g["reference"]]) for g in groups] == [
        (["A line"], ["B line"]),
        (["A alone"], []),
    ]
    described = json.loads(vernify("pair", "a.srt", "b.srt", "--rule", "described", "--unmatched", cwd=tmp_path).stdout)
    assert [len(g["reference"]) for g in described] == [0, 1, 0]
    table = vernify("pair", "a.srt", "b.srt", "--format", "table", cwd=tmp_path)
    assert table.stdout.splitlines()[-1] == "66% of cues paired (A: 1 of 2, B: 1 of 1)"
    margin = vernify("pair", "a.srt", "b.srt", "--margin", "2000", cwd=tmp_path)
    assert (margin.returncode, margin.stderr) == (2, "vernify: --margin only goes with --rule described\n")


def test_pair_and_merge_with_sync(work):
    plain = vernify("merge", "ref.srt", "late.srt", "-o", "plain.srt", cwd=work)
    synced = vernify("merge", "ref.srt", "late.srt", "-o", "synced.srt", "--sync", cwd=work)
    assert (synced.returncode, synced.stderr) == (0, "")
    map_line, merged = synced.stdout.splitlines()
    assert map_line.startswith("synced late.srt to ref.srt: offset \u22122.350 s")
    assert merged.endswith("100% of cues paired (A: 150 of 150, B: 150 of 150)")
    assert "100% of cues paired" not in plain.stdout
    # Each line of the result holds one line of both tracks, at the reference's times.
    assert [(c["start"], c["end"], c["original"]) for c in read_track(work / "synced.srt")] == [
        (start, end, f"{text}\n{text}") for start, end, text in film(1)
    ]
    drawn = vernify("pair", "ref.srt", "late.srt", "--sync", "--plot", "p.svg", cwd=work)
    assert drawn.stdout.startswith("synced late.srt to ref.srt: offset \u22122.350 s")
    assert "150 groups, 0 cues of A and 0 of B pair with nothing" in drawn.stdout
    refused = vernify("pair", "sparse.srt", "ref.srt", "--sync", cwd=work)
    assert (refused.returncode, refused.stdout) == (1, "")
    assert "cannot sync ref.srt to sparse.srt" in refused.stderr


def test_the_help_states_each_rule(tmp_path):
    for command in ("pair", "merge"):
        text = " ".join(vernify(command, "--help", cwd=tmp_path).stdout.split())
        assert f"overlap by at least {round(cue_sync.DEFAULT_MIN_SHARE * 100)}% of the shorter one" in text
        assert "one lies within the other (the one that starts first ends at or after the other's end;" in text
        assert "or when their starts, or their ends, are at most the margin apart" in text
    assert os.listdir(tmp_path) == []
