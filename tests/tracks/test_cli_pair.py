"""vernify pair: cues that pair with nothing, CSV output, the picture (--plot); the pairing wrapper against the module."""

import csv
import io
import json
import os
import random

import pytest

from c_vernifier import cue_align
from c_vernifier.pairing import pair
from c_vernifier.tracks import read_track
from conftest import EXAMPLES, tree, vernify, write_track

# A: 0-1000 pairs with B's 0-1000; A's 10000-11000 and B's 5000-6000 pair with nothing;
# B's 20000-21000 is met after the last group.
TRACK_A = [(0, 1000, "one"), (10000, 11000, "ten, alone")]
TRACK_B = [(0, 1000, "uno"), (5000, 6000, "cinco"), (20000, 21000, "veinte")]


@pytest.fixture
def tracks(tmp_path):
    write_track(tmp_path / "a.srt", TRACK_A)
    write_track(tmp_path / "b.srt", TRACK_B)
    return tmp_path


@pytest.mark.parametrize("encoding", [[], ["--encoding", "auto"]])
@pytest.mark.parametrize(
    "make,reason",
    [(os.mkfifo, "not a regular file"), (os.mkdir, "a directory")],
    ids=["fifo", "directory"],
)
def test_a_track_that_is_no_regular_file_fails_at_once(tracks, make, reason, encoding):
    make(tracks / "odd.srt")
    for args in (["odd.srt", "b.srt"], ["a.srt", "odd.srt"]):
        proc = vernify("pair", *args, *encoding, cwd=tracks, timeout=30)  # a FIFO is never waited on
        assert (proc.returncode, proc.stdout, proc.stderr) == (1, "", f"vernify: cannot read odd.srt: {reason}\n")


def spans(groups):
    return [
        ([c["text"] for c in g["original"]], [c["text"] for c in g["reference"]], g["start"], g["end"]) for g in groups
    ]


def test_unmatched_cues_join_the_groups_in_time_order(tracks):
    plain = vernify("pair", "a.srt", "b.srt", "--rule", "described", cwd=tracks)
    assert spans(json.loads(plain.stdout)) == [(["one"], ["uno"], 0, 1000)]
    proc = vernify("pair", "a.srt", "b.srt", "--unmatched", cwd=tracks)
    assert (proc.returncode, proc.stderr) == (0, "")
    assert spans(json.loads(proc.stdout)) == [
        (["one"], ["uno"], 0, 1000),
        ([], ["cinco"], 5000, 6000),
        (["ten, alone"], [], 10000, 11000),
        ([], ["veinte"], 20000, 21000),
    ]


def test_csv_has_one_row_per_cue(tracks):
    proc = vernify("pair", "a.srt", "b.srt", "--unmatched", "--format", "csv", cwd=tracks)
    assert (proc.returncode, proc.stderr) == (0, "")
    assert list(csv.reader(io.StringIO(proc.stdout))) == [
        ["group", "track", "start", "end", "text"],
        ["1", "A", "0", "1000", "one"],
        ["1", "B", "0", "1000", "uno"],
        ["2", "B", "5000", "6000", "cinco"],
        ["3", "A", "10000", "11000", "ten, alone"],
        ["4", "B", "20000", "21000", "veinte"],
    ]


def test_table_marks_one_sided_groups(tracks):
    proc = vernify("pair", "a.srt", "b.srt", "--unmatched", "--format", "table", cwd=tracks, env={"COLUMNS": "97"})
    heads = [line for line in proc.stdout.splitlines() if line.startswith("group")]
    assert heads == [
        "group 1  0:00:00.000 - 0:00:01.000",
        "group 2  0:00:05.000 - 0:00:06.000  (B only)",
        "group 3  0:00:10.000 - 0:00:11.000  (A only)",
        "group 4  0:00:20.000 - 0:00:21.000  (B only)",
    ]


def random_track(rng, count):
    cues, start = [], 0
    for index in range(count):
        start += rng.randrange(0, 2500)
        cues.append(
            {"start": start, "end": start + rng.randrange(0, 4000), "text": f"t{index}", "original": "", "nl": 1}
        )
    return cues


@pytest.mark.parametrize("seed", range(40))
def test_wrapper_keeps_the_groups_and_finds_every_lone_cue(seed):
    rng = random.Random(seed)
    track_a, track_b = random_track(rng, rng.randrange(0, 30)), random_track(rng, rng.randrange(0, 30))
    pairing = pair(track_a, track_b)
    assert pairing.groups() == cue_align.find_intersections(track_a, track_b)
    grouped = {(side, c["text"]) for g in pairing.groups() for side in ("original", "reference") for c in g[side]}
    for side, track, name in (("original", track_a, "a"), ("reference", track_b, "b")):
        lone = [track[i]["text"] for i in pairing.unmatched(name)]
        assert sorted(lone) == sorted(c["text"] for c in track if (side, c["text"]) not in grouped)
    every = pairing.with_unmatched()
    assert sum(len(g["original"]) + len(g["reference"]) for g in every) == sum(
        len(g["original"]) + len(g["reference"]) for g in pairing.groups()
    ) + len(pairing.unmatched("a")) + len(pairing.unmatched("b"))


def test_example_tracks_pair_fully():
    pairing = pair(read_track(EXAMPLES / "ep01.srt"), read_track(EXAMPLES / "ep01.ass"))
    assert (pairing.unmatched("a"), pairing.unmatched("b")) == ([], [])


@pytest.mark.parametrize("picture", ["pairing.svg", "pairing.html", "out/Pairing.HTM"])
def test_plot_writes_the_picture_and_says_what_it_drew(tracks, picture):
    proc = vernify("pair", "a.srt", "b.srt", "--plot", picture, cwd=tracks)
    assert (proc.returncode, proc.stderr) == (0, "")
    assert proc.stdout == (
        f"drew a.srt and b.srt -> {picture}: 1 group, 1 cue of A and 2 of B pair with nothing; "
        "40% of cues paired (A: 1 of 2, B: 1 of 3)\n"
    )
    text = (tracks / picture).read_text(encoding="utf-8")
    assert text.count('class="cue"') == 2 and text.count('class="cue lone"') == 3
    assert ("<!DOCTYPE html>" in text) == (not picture.endswith(".svg"))


def test_plot_with_a_format_prints_the_pairing_too(tracks):
    proc = vernify("pair", "a.srt", "b.srt", "--plot", "p.svg", "--format", "csv", "--unmatched", cwd=tracks)
    assert (proc.returncode, proc.stderr) == (0, "")
    assert proc.stdout == vernify("pair", "a.srt", "b.srt", "--format", "csv", "--unmatched", cwd=tracks).stdout
    assert (tracks / "p.svg").is_file()


@pytest.mark.parametrize(
    "args,status,message",
    [
        (["a.srt", "b.srt", "--plot", "p.png"], 2, "vernify: p.png: the picture must end in .svg or .html\n"),
        (
            ["a.srt", "missing.srt", "--plot", "new.svg"],
            1,
            "vernify: cannot read missing.srt: No such file or directory\n",
        ),
        (["a.srt", "b.srt", "--plot", "taken.svg", "--force"], 1, "vernify: cannot write taken.svg: Is a directory\n"),
        (["a.srt", "b.srt", "--plot", "p.svg"], 1, "vernify: p.svg exists; --force replaces it\n"),
        (
            ["a.srt", "b.svg", "--plot", "b.svg", "--force"],
            2,
            "vernify: b.svg: the picture would replace a track it is drawn from\n",
        ),
    ],
    ids=["ending", "track", "directory", "existing", "input"],
)
def test_plot_problems_write_nothing(tracks, args, status, message):
    (tracks / "taken.svg").mkdir()
    (tracks / "p.svg").write_text("earlier picture")
    before = tree(tracks)
    proc = vernify("pair", *args, cwd=tracks)
    assert (proc.returncode, proc.stdout, proc.stderr) == (status, "", message)
    assert tree(tracks) == before
