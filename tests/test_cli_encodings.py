"""vernify --encoding: legacy 8-bit files decoded, rewritten, and written back in their encoding."""

import json
import shutil

import pytest

from c_vernifier import encodings
from conftest import TESTS, tree, vernify, write_words

FIXTURES = TESTS / "fixtures"
# The SubRip layout the overwrite mode writes, so an unchanged file comes back byte for byte.
CP1252_SRT = (
    b"1\n00:00:01,000 --> 00:00:02,000\nCaf\xe9 au lait, \x93sensei\x94\n\n"
    b"2\n00:00:03,000 --> 00:00:04,000\nNa\xefve \x80 price"
)
NO_MATCH = {"nothing": "matches"}
SENSEI = {"sensei": "the teacher"}
UNWRITABLE = {"sensei": "先生"}


@pytest.fixture
def legacy(tmp_path):
    (tmp_path / "ep01.srt").write_bytes(CP1252_SRT)
    shutil.copy(FIXTURES / "latin1.ass", tmp_path / "ep02.ass")
    return tmp_path


def words(folder, mapping):
    write_words(mapping, folder / "w.json")
    return "w.json"


@pytest.mark.parametrize("encoding", ["cp1252", "latin-1", "auto"])
def test_unchanged_files_round_trip_byte_for_byte(legacy, encoding):
    before = tree(legacy)
    proc = vernify("overwrite", words(legacy, NO_MATCH), ".", "--encoding", encoding, "--out", "out", cwd=legacy)
    assert (proc.returncode, proc.stderr) == (0, "")
    assert tree(legacy / "out") == {"ep01.srt": before["ep01.srt"], "ep02.ass": before["ep02.ass"]}
    assert proc.stdout.splitlines()[-1] == "0 changed, 2 unchanged, 0 skipped, 0 failed"
    if encoding == "auto":
        assert proc.stdout.count(" (detected)") == 2


def test_rewritten_files_keep_their_encoding(legacy):
    proc = vernify("overwrite", words(legacy, SENSEI), ".", "--encoding", "cp1252", "--in-place", cwd=legacy)
    assert (proc.returncode, proc.stderr) == (0, "")
    assert "rewrote ./ep01.srt: 1 of 2 cues changed; read as cp1252; kept as ./ep01.srt.orig" in proc.stdout
    assert (legacy / "ep01.srt").read_bytes() == CP1252_SRT.replace(b"sensei", b"the teacher")
    latin1 = (FIXTURES / "latin1.ass").read_bytes()
    assert (legacy / "ep02.ass").read_bytes() == latin1.replace(b"sensei", b"the teacher")
    assert (legacy / "ep02.ass.orig").read_bytes() == latin1


def test_modify_results_are_utf8_json(legacy):
    proc = vernify("modify", words(legacy, SENSEI), "ep01.srt", "--encoding", "windows-1252", cwd=legacy)
    assert (proc.returncode, proc.stderr) == (0, "")
    assert json.loads((legacy / "[Vernified] ep01.json").read_bytes().decode("utf-8")) == {
        "1": "Café au lait, “the teacher”",
        "2": "Naïve € price",
    }


@pytest.mark.parametrize("name,where", [("ep01.srt", "cue 1"), ("ep02.ass", "event on line 6")])
def test_a_character_the_encoding_cannot_hold_fails_naming_the_cue(legacy, name, where):
    before = tree(legacy)
    proc = vernify("overwrite", words(legacy, UNWRITABLE), name, "--encoding", "cp1252", "--in-place", cwd=legacy)
    assert proc.returncode == 1
    assert proc.stderr.splitlines()[0] == f"failed: {name}: {where}: '先生' cannot be written in cp1252"
    assert tree(legacy) == {**before, "w.json": (legacy / "w.json").read_bytes()}


@pytest.mark.parametrize(
    "args,message",
    [
        ([], "not UTF-8 text: name its encoding with --encoding NAME, or try --encoding auto"),
        (["--encoding", "utf-8"], "line 3: byte 0xe9 is not utf-8 text (invalid continuation byte)"),
    ],
)
def test_undecodable_files_fail_with_the_reason(legacy, args, message):
    proc = vernify("modify", words(legacy, SENSEI), "ep01.srt", *args, cwd=legacy)
    assert proc.returncode == 1
    assert message in proc.stderr.splitlines()[0]
    assert not (legacy / "[Vernified] ep01.json").exists()


@pytest.mark.parametrize("mapping,status", [(SENSEI, "rewrote"), (NO_MATCH, "unchanged")])
def test_overwrite_without_an_encoding_keeps_the_bytes_but_cannot_count_cues(legacy, mapping, status):
    proc = vernify("overwrite", words(legacy, mapping), "ep01.srt", cwd=legacy)
    assert (proc.returncode, proc.stderr) == (0, "")
    assert proc.stdout.splitlines()[0] == (
        f"{status} ep01.srt -> [Vernified] ep01.srt: cues not counted: not UTF-8 text"
    )
    expected = CP1252_SRT.replace(b"sensei", b"the teacher") if mapping is SENSEI else CP1252_SRT
    assert (legacy / "[Vernified] ep01.srt").read_bytes() == expected


def test_a_byte_order_mark_wins_over_the_option(tmp_path):
    data = "\ufeff1\n00:00:01,000 --> 00:00:02,000\nCafé sensei".encode()
    (tmp_path / "ep01.srt").write_bytes(data)
    proc = vernify("overwrite", words(tmp_path, SENSEI), "ep01.srt", "--encoding", "cp1252", cwd=tmp_path)
    assert (proc.returncode, proc.stderr) == (0, "")
    assert (tmp_path / "[Vernified] ep01.srt").read_bytes() == data.replace(b"sensei", b"the teacher")
    assert "read as" not in proc.stdout


def test_unknown_encoding_is_a_usage_error(tmp_path):
    proc = vernify("pair", "a.srt", "b.srt", "--encoding", "klingon", cwd=tmp_path)
    assert (proc.returncode, proc.stdout) == (2, "")
    assert "unknown encoding 'klingon'" in proc.stderr


def test_pair_and_merge_read_legacy_tracks(legacy):
    proc = vernify("pair", "ep01.srt", "ep02.ass", "--encoding", "cp1252", cwd=legacy)
    assert (proc.returncode, proc.stderr) == (0, "")
    assert json.loads(proc.stdout)[0]["original"][0]["text"] == "Café au lait, “sensei”"
    refused = vernify("pair", "ep01.srt", "ep02.ass", cwd=legacy)
    assert refused.returncode == 1 and "ep01.srt:3: not UTF-8 text" in refused.stderr
    merged = vernify("merge", "ep01.srt", "ep02.ass", "-o", "both.srt", "--encoding", "auto", cwd=legacy)
    assert merged.returncode == 0
    assert merged.stderr.splitlines()[0].startswith("vernify: ep01.srt: read as ")
    assert merged.stderr.splitlines()[0].endswith(" (detected)")
    assert "price" in (legacy / "both.srt").read_text(encoding="utf-8")


@pytest.mark.parametrize(
    "data,requested,chosen",
    [
        (b"plain ascii", "auto", None),
        ("caf\u00e9".encode(), "auto", None),  # valid UTF-8 stays as it is
        (b"\xef\xbb\xbfcaf\xc3\xa9", "cp1252", None),
        (b"\xff\xfec\x00", "cp1252", None),  # UTF-16 with its mark
        (b"caf\xe9", "cp1252", "cp1252"),
        (b"caf\xe9", None, None),
    ],
)
def test_choice_of_encoding(data, requested, chosen):
    assert encodings.choose(data, requested).encoding == chosen
