"""The benchmark's peers give the package's results on small workloads, so a
broken peer (or a package change the peers miss) is caught by the suite, not
in the middle of a long benchmark run. No timings are asserted here. pysubs2
and intervaltree (the benchmark extra) are compared only when installed."""

import io
import sys

import pytest

from conftest import ROOT

sys.path.insert(0, str(ROOT))

from bench import (  # noqa: E402
    align_peers,
    bigwords_section,
    plot_section,
    rewrite_section,
    rewriter_section,
    run,
    subtitle_section,
)
from bench.report import Mismatch  # noqa: E402
from bench.tracks import queries, track_pair  # noqa: E402
from c_vernifier import cue_align  # noqa: E402

try:
    import intervaltree
except ImportError:  # the benchmark extra is not installed: that peer is left out
    intervaltree = None


class Options:
    budget, rounds, check_only = 0.0, 1, True


@pytest.mark.parametrize("mode,fmt", rewrite_section.KINDS)
def test_rewrite_peers_match_the_package(tmp_path, monkeypatch, mode, fmt):
    monkeypatch.chdir(tmp_path)
    workloads = [
        rewrite_section.Workload(mode, fmt, 60, keys, mix)
        for keys in (20, 200)
        for mix in ("plain", "boundary", "regex")
    ]
    rewrite_section.run(workloads, Options, sys.stderr)


def test_rewriter_peers_match_the_modify_mode(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    assert rewriter_section.run(300, 200, ("plain", "boundary", "regex"), Options, sys.stderr)


def test_rewrite_subtitle_gives_rewrite_many_texts(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    assert subtitle_section.run(300, 200, ("plain", "regex"), Options, sys.stderr)


def test_a_differing_peer_file_stops_the_run(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    workload = rewrite_section.Workload("overwrite", "srt", 30, 20, "plain")
    rewrite_section.write_inputs([workload])
    runners = rewrite_section.contestants(workload, with_pysubs2=False)
    results = {name: fn() for name, fn in runners.items()}
    with open(results["python"], "ab") as stream:
        stream.write(b"!")
    with pytest.raises(Mismatch, match=r"overwrite srt, 30 cues x 20 keys \(plain\).*pure-Python"):
        rewrite_section.check(workload, results, set())


@pytest.mark.parametrize("count", [1, 300, 3_000])
def test_pairing_peers_match_the_package(count):
    a, b = track_pair(count)
    expected = cue_align.find_intersections(a, b)
    assert len(expected) > count // 4
    assert align_peers.python_find_intersections(a, b) == expected
    assert align_peers.floor_build(align_peers.floor_inputs(expected)) == expected


def test_index_peers_match_the_package():
    track = track_pair(2_000)[0]
    package = cue_align.PyIntervalSearch(track)
    peers = [align_peers.BisectIndex(track)] + ([align_peers.IntervalTreeIndex(track)] if intervaltree else [])
    spans = queries(track, 500) + [(track[5]["start"], track[5]["start"]), (0, 0)]
    found = 0
    for start_q, end_q in spans:
        expected = package.find_overlapping_intervals(start_q, end_q)
        found += len(expected)
        for peer in peers:
            assert peer.find_overlapping_intervals(start_q, end_q) == expected
    assert found > len(spans)


@pytest.mark.parametrize(
    "argv,message",
    [
        (["--sections", "rewrite,nothing"], "--sections: choose from"),
        (["--cues", "0"], "--cues: sizes must be positive"),
        (["--keys", "ten"], "--keys: comma-separated whole numbers"),
    ],
)
def test_bad_options_are_usage_errors(capsys, argv, message):
    with pytest.raises(SystemExit) as stop:
        run.parse_args(argv)
    assert stop.value.code == 2
    assert message in capsys.readouterr().err


def test_plot_section_draws_the_film(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    track_a, track_b = plot_section.film(1_500)
    assert len(track_a) == len(track_b) == 1_500
    assert track_a[-1]["start"] > 7_000_000  # two hours
    assert plot_section.run(1_500, Options, sys.stderr)
    assert sorted(p.name for p in tmp_path.iterdir()) == ["film.html", "film.svg"]


def test_tool_section_checks_the_command_against_the_engine(tmp_path, monkeypatch):
    from bench import tool_section

    monkeypatch.chdir(tmp_path)
    assert tool_section.run(Options, sys.stderr, library=4, season=2, cues=20)


def test_sync_section_maps_small_films(tmp_path, monkeypatch):
    from bench import sync_section

    monkeypatch.chdir(tmp_path)
    out = io.StringIO()
    sync_section.run(1, Options, out, with_ffsubsync=False, size=120)
    text = out.getvalue()
    assert "ffsubsync: not run: left out of this run." in text
    assert text.count("| offset ") == 3 and text.count("| cuts ") == 3
    assert "Unrelated films" in text


def test_big_words_script_matches_the_package(tmp_path, monkeypatch):
    pytest.importorskip("ahocorasick")
    monkeypatch.chdir(tmp_path)
    assert bigwords_section.run(Options, sys.stderr, sizes=(20, 300), cues=200)
