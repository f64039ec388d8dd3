"""WebVTT files in vernify: rewriting, modify results, track reading, pair and merge."""

import json

import pytest

from c_vernifier.tracks import read_track
from conftest import tree, vernify, write_track

WORDS = {"\\bsensei\\b": "teacher", "-san\\b": "", "amp": "AMP", "loud": "LOUD"}

# header text, a NOTE, a STYLE block, an identifier, short times, settings, markup, CRLF
DOWNLOADED = (
    b"WEBVTT - episode 1\r\n\r\n"
    b"NOTE made by a downloader\r\n\r\n"
    b"STYLE\r\n::cue(.loud) { color: red }\r\n\r\n"
    b"intro\r\n00:01.000 --> 00:02.500 align:start line:10%\r\n<v Tanaka-san><c.loud>Sensei</c> &amp; me</v>\r\n"
    b"second line\r\n\r\n"
    b"00:00:03.000 --> 00:00:04.000\r\nNothing here.\r\n"
)
REWRITTEN = DOWNLOADED.replace(b"<c.loud>Sensei", b"<c.loud>teacher")


@pytest.fixture
def folder(tmp_path):
    (tmp_path / "w.json").write_text(json.dumps(WORDS))
    season = tmp_path / "season"
    season.mkdir()
    (season / "ep01.vtt").write_bytes(DOWNLOADED)
    (season / "EP02.VTT").write_bytes(DOWNLOADED.replace(b"Sensei", b"Sam"))
    return tmp_path


def test_a_folder_of_webvtt_files_is_rewritten_in_place(folder):
    proc = vernify("overwrite", "w.json", "season", "--in-place", "--no-backup", cwd=folder)
    assert (proc.returncode, proc.stderr) == (0, "")
    assert proc.stdout.splitlines() == [
        "unchanged season/EP02.VTT: no cue changed; left as it was",
        "rewrote season/ep01.vtt: 1 of 2 cues changed",
        "1 changed, 1 unchanged, 0 skipped, 0 failed",
    ]
    assert tree(folder / "season") == {
        "EP02.VTT": DOWNLOADED.replace(b"Sensei", b"Sam"),
        "ep01.vtt": REWRITTEN,
    }


def test_webvtt_results_by_name_and_dry_run(folder):
    dry = vernify("overwrite", "w.json", "season/ep01.vtt", "--dry-run", "--json", cwd=folder)
    (entry,) = json.loads(dry.stdout)["files"]
    assert (entry["status"], entry["cues_changed"], entry["keys"]) == ("changed", 1, {"\\bsensei\\b": 1})
    proc = vernify("overwrite", "w.json", "season/ep01.vtt", "--out", "en", "--name", "{stem}.en{ext}", cwd=folder)
    assert (proc.returncode, proc.stderr) == (0, "")
    assert (folder / "en" / "ep01.en.vtt").read_bytes() == REWRITTEN


def test_modify_names_webvtt_cues_by_identifier_or_position(folder):
    proc = vernify("modify", "w.json", "season/ep01.vtt", cwd=folder)
    assert (proc.returncode, proc.stderr) == (0, "")
    assert (folder / "season" / "[Vernified] ep01.json").read_bytes() == (
        b'{\n  "intro" : "<v Tanaka-san><c.loud>teacher</c> &amp; me</v>\\nsecond line",\n  "2" : "Nothing here."\n}'
    )


def test_read_track_reads_webvtt_in_milliseconds(tmp_path):
    path = tmp_path / "ep01.vtt"
    path.write_bytes(DOWNLOADED)
    assert read_track(path) == [
        {
            "start": 1000,
            "end": 2500,
            "text": "Sensei & me second line",
            "original": "<v Tanaka-san><c.loud>Sensei</c> &amp; me</v>\nsecond line",
            "nl": 2,
        },
        {"start": 3000, "end": 4000, "text": "Nothing here.", "original": "Nothing here.", "nl": 1},
    ]


def test_a_webvtt_block_with_unreadable_timings_is_no_cue(tmp_path):
    path = tmp_path / "bad.vtt"
    path.write_bytes(b"WEBVTT\n\n00:01.000 --> later\nx\n\n00:02.000 --> 00:03.000\ny\n")
    assert [cue["text"] for cue in read_track(path)] == ["y"]


def test_merge_with_a_webvtt_track_into_webvtt(tmp_path):
    (tmp_path / "en.vtt").write_bytes(DOWNLOADED)
    write_track(tmp_path / "ja.srt", [(1000, 2500, "先生 & 私"), (9000, 9500, "一人")])
    proc = vernify("merge", "en.vtt", "ja.srt", "-o", "both.vtt", cwd=tmp_path)
    assert (proc.returncode, proc.stderr) == (0, "")
    assert (tmp_path / "both.vtt").read_text(encoding="utf-8") == (
        "WEBVTT\n\n"
        "1\n00:00:01.000 --> 00:00:02.500\n先生 &amp; 私\nSensei &amp; me\nsecond line\n\n"
        "2\n00:00:03.000 --> 00:00:04.000\nNothing here.\n\n"
        "3\n00:00:09.000 --> 00:00:09.500\n一人\n"
    )
    pair = vernify("pair", "en.vtt", "ja.srt", "--format", "csv", cwd=tmp_path)
    assert pair.stdout.splitlines()[1:3] == ["1,A,1000,2500,Sensei & me second line", "1,B,1000,2500,先生 & 私"]
