"""vernify's results: only cue texts change, every cue counts (repeated
numbers too), markup stays markup unless --rewrite-markup."""

import json

import pytest

from c_vernifier.rewrite import batch, planning
from conftest import vernify

WORDS = {"-san\\b": "", "\\bsensei\\b": "teacher", "font": "FONT", "pos": "POS"}

REPEATED = (
    b"1\n00:00:01,000 --> 00:00:02,000\nTanaka-san!\n\n"
    b"1\n00:00:03,000 --> 00:00:04,000\nNothing here.\n\n"
    b"1\n00:00:05,000 --> 00:00:06,000\nSensei!\n"
)


@pytest.fixture
def words(tmp_path):
    path = tmp_path / "w.json"
    path.write_text(json.dumps(WORDS))
    return path


def test_repeated_cue_numbers_are_separate_cues_in_place(tmp_path, words):
    (tmp_path / "joined.srt").write_bytes(REPEATED)
    proc = vernify("overwrite", words, "joined.srt", "--in-place", cwd=tmp_path)
    assert (proc.returncode, proc.stderr) == (0, "")
    assert proc.stdout.splitlines()[0] == "rewrote joined.srt: 2 of 3 cues changed; kept as joined.srt.orig"
    assert (tmp_path / "joined.srt").read_bytes() == REPEATED.replace(b"Tanaka-san", b"Tanaka").replace(
        b"Sensei", b"teacher"
    )
    assert (tmp_path / "joined.srt.orig").read_bytes() == REPEATED


def test_modify_names_repeated_numbers_apart(tmp_path, words):
    (tmp_path / "joined.srt").write_bytes(REPEATED)
    proc = vernify("modify", words, "joined.srt", "--diff", cwd=tmp_path)
    assert proc.returncode == 0
    assert (tmp_path / "[Vernified] joined.json").read_bytes() == (
        b'{\n  "1" : "Tanaka!",\n  "1#2" : "Nothing here.",\n  "1#3" : "teacher!"\n}'
    )
    assert "-1#3: Sensei!" in proc.stdout.splitlines()


FAITHFUL = [
    # CRLF, a two-line cue with dialogue dashes, coordinates, no final line end
    (
        b"1\r\n00:00:01,000 --> 00:00:02,000 X1:10 X2:20\r\n- Tanaka-san?\r\n- Sensei!\r\n\r\n\r\n"
        b"2\r\n00:00:03,000 --> 00:00:04,000\r\nBye.",
        b"1\r\n00:00:01,000 --> 00:00:02,000 X1:10 X2:20\r\n- Tanaka?\r\n- teacher!\r\n\r\n\r\n"
        b"2\r\n00:00:03,000 --> 00:00:04,000\r\nBye.",
    ),
    # lone CRs and a byte order mark
    (
        b"\xef\xbb\xbf1\r00:00:01,000 --> 00:00:02,000\rSensei\r",
        b"\xef\xbb\xbf1\r00:00:01,000 --> 00:00:02,000\rteacher\r",
    ),
    # UTF-16 with its mark comes back as UTF-16
    (
        "\ufeff1\n00:00:01,000 --> 00:00:02,000\nSensei\n".encode("utf-16-le"),
        "\ufeff1\n00:00:01,000 --> 00:00:02,000\nteacher\n".encode("utf-16-le"),
    ),
]


@pytest.mark.parametrize("source,expected", FAITHFUL)
def test_only_cue_texts_change(tmp_path, words, source, expected):
    (tmp_path / "ep.srt").write_bytes(source)
    proc = vernify("overwrite", words, "ep.srt", cwd=tmp_path)
    assert (proc.returncode, proc.stderr) == (0, "")
    assert (tmp_path / "[Vernified] ep.srt").read_bytes() == expected


def test_a_file_where_nothing_matched_comes_back_byte_for_byte(tmp_path, words):
    source = b"7\r\n00:00:01,000 --> 00:00:02,000  X1:1\r\nline one\r\nline two\r\n\r\n\r\n"
    (tmp_path / "ep.srt").write_bytes(source)
    proc = vernify("overwrite", words, "ep.srt", cwd=tmp_path)
    assert proc.stdout.splitlines()[0] == "unchanged ep.srt -> [Vernified] ep.srt: no cue changed"
    assert (tmp_path / "[Vernified] ep.srt").read_bytes() == source


ASS = (
    b"[Script Info]\nScriptType: v4.00+\n\n[Events]\n"
    b"Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
    b"Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{\\pos(10,20)}Take a pos, Sensei.\n"
)
SRT_MARKUP = b'1\n00:00:01,000 --> 00:00:02,000\n<font color="red">A font</font>\n'


@pytest.mark.parametrize(
    "name,source,flags,expected",
    [
        ("ep.ass", ASS, [], ASS.replace(b"a pos, Sensei", b"a POS, teacher")),
        ("ep.ass", ASS, ["--rewrite-markup"], ASS.replace(b"pos", b"POS").replace(b"Sensei", b"teacher")),
        ("ep.srt", SRT_MARKUP, [], SRT_MARKUP.replace(b"A font", b"A FONT")),
        ("ep.srt", SRT_MARKUP, ["--rewrite-markup"], SRT_MARKUP.replace(b"font", b"FONT")),
    ],
)
def test_markup_is_rewritten_only_when_asked(tmp_path, words, name, source, flags, expected):
    (tmp_path / name).write_bytes(source)
    proc = vernify("overwrite", words, name, *flags, cwd=tmp_path)
    assert (proc.returncode, proc.stderr) == (0, "")
    assert (tmp_path / f"[Vernified] {name}").read_bytes() == expected


@pytest.mark.parametrize(
    "sizes,requested,expected",
    [
        ([40_000] * 12, None, 1),  # a season folder: one process beats starting more
        ([40_000] * 300, None, 1),
        ([batch.BYTES_PER_WORKER] * 2, None, 2),
        ([10] * 3, 8, 3),  # asked for: at most one per file
        ([10] * 3, 1, 1),
    ],
)
def test_workers_follow_the_work(tmp_path, monkeypatch, sizes, requested, expected):
    monkeypatch.setattr(batch.os, "process_cpu_count", lambda: 4)
    settings = planning.Settings(mode="overwrite", words="w.json")
    jobs = []
    for index, size in enumerate(sizes):
        path = tmp_path / f"{index}.srt"
        with open(path, "wb") as stream:
            stream.truncate(size)
        jobs.append(planning.Job(settings, str(path), str(path) + ".out"))
    assert batch.choose_workers(jobs, requested) == expected
