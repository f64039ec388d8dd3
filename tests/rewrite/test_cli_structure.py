"""vernify writes subtitles only: results keep their cues, files without cue
structure and the words file are never written, zero bytes are no UTF-8."""

import shutil

import pytest

from c_vernifier import encodings, zero_bytes
from conftest import EXAMPLES, tree, vernify, write_words

SRT = b"1\n00:00:01,000 --> 00:00:02,000\nHello sensei\n\n2\n00:00:03,000 --> 00:00:04,000\nTanaka-kun\n"
VTT = b"WEBVTT\n\n00:01.000 --> 00:02.000\nHello sensei\n\n00:03.000 --> 00:04.000\nTanaka-kun\n"
ASS_EVENTS = b"[Script Info]\nScriptType: v4.00+\n\n[Events]\nFormat: Layer, Start, End, Style, Text\n"
ASS = ASS_EVENTS + (
    b"Dialogue: 0,0:00:01.00,0:00:02.00,Default,Hello sensei\nDialogue: 0,0:00:03.00,0:00:04.00,Default,Tanaka-kun\n"
)


@pytest.mark.parametrize(
    "name,data,breaking,label",
    [
        ("a.srt", SRT, "teacher\\n\\nX", "cue 1 (number 1, line 2)"),
        ("a.srt", SRT, "teacher\\n00:00:09,000 --> 00:00:10,000", "cue 1 (number 1, line 2)"),
        ("a.vtt", VTT, "a --> b", "cue 1 (line 3)"),
        ("a.ass", ASS, "teacher\\rX", "cue 1 (number 1, line 6)"),
    ],
)
def test_a_result_that_would_break_its_cue_keeps_that_cue(tmp_path, name, data, breaking, label):
    (tmp_path / name).write_bytes(data)
    write_words(f'{{"Hello": "Hi", "sensei": "{breaking}", "-kun": ""}}', tmp_path / "w.json")
    proc = vernify("overwrite", "w.json", name, "--order", "file", "-v", cwd=tmp_path)
    assert proc.returncode == 0, proc.stderr
    assert "1 of 2 cues changed" in proc.stdout
    assert f'{label}: not rewritten: key "sensei" puts ' in proc.stdout + proc.stderr
    result = (tmp_path / f"[Vernified] {name}").read_bytes()
    assert b"Hello sensei" in result and b"-kun" not in result


@pytest.mark.parametrize("mode", ["overwrite", "modify"])
@pytest.mark.parametrize(
    "name,data,reason",
    [
        ("notes.srt", b"Hello sensei\n\nsee you\n", "no cue time line"),
        ("empty.vtt", b"WEBVTT\n\nNOTE sensei\n", "no cue time line"),
        ("fonts.ass", b"[Script Info]\nTitle: sensei\n\n[Fonts]\nfontname: a.ttf\n", "no events section"),
    ],
)
def test_a_file_without_cue_structure_is_not_a_subtitle(tmp_path, mode, name, data, reason):
    (tmp_path / name).write_bytes(data)
    proc = vernify(mode, EXAMPLES / "words.json", name, cwd=tmp_path)
    assert proc.returncode == 1
    assert proc.stderr == f"skipped: {name}: not a subtitle file: {reason}; nothing was written\n"
    assert tree(tmp_path) == {name: data}


@pytest.mark.parametrize(
    "args",
    [
        ["overwrite", "w2.srt", "w2.srt", "--in-place"],
        ["overwrite", "w2.srt", ".", "--in-place"],
        ["modify", "w2.srt", "."],
        ["overwrite", "w2.srt", ".", "--out", "out"],
    ],
)
def test_the_words_file_is_never_rewritten_whatever_its_name(tmp_path, args):
    # A words file whose key holds "-->" reads as a time line.
    words = b'{\n"sensei": "teacher",\n"a -->": "b"\n}\n'
    (tmp_path / "w2.srt").write_bytes(words)
    proc = vernify(*args, cwd=tmp_path)
    assert proc.returncode == 1
    assert "w2.srt: not a subtitle file: it is the words file" in proc.stderr
    assert tree(tmp_path) == {"w2.srt": words}


def test_a_script_whose_events_hold_no_dialogue_is_unchanged(tmp_path):
    script = ASS_EVENTS + b"Comment: 0,0:00:01.00,0:00:02.00,Default,{karaoke template} sensei\n"
    (tmp_path / "k.ass").write_bytes(script)
    proc = vernify("overwrite", EXAMPLES / "words.json", "k.ass", "--out", "out", cwd=tmp_path)
    assert (proc.returncode, proc.stderr) == (0, "")
    assert proc.stdout.splitlines()[-1] == "0 changed, 1 unchanged, 0 skipped, 0 failed"
    assert (tmp_path / "out" / "k.ass").read_bytes() == script


def test_a_folder_with_a_stray_words_file_rewrites_its_subtitles(tmp_path):
    shutil.copy(EXAMPLES / "ep01.srt", tmp_path / "ep01.srt")
    (tmp_path / "words.srt").write_bytes(b'{"sensei": "teacher"}\n')
    proc = vernify("overwrite", EXAMPLES / "words.json", ".", cwd=tmp_path)
    assert proc.returncode == 1
    assert proc.stderr == "skipped: ./words.srt: not a subtitle file: no cue time line; nothing was written\n"
    assert sorted(path.name for path in tmp_path.iterdir()) == ["[Vernified] ep01.srt", "ep01.srt", "words.srt"]


UTF16_TEXT = "1\r\n00:00:01,000 --> 00:00:02,000\r\nHello sensei\r\n"


@pytest.mark.parametrize(
    "codec,option,detected",
    [
        ("utf-16-le", "utf-16-le", False),
        ("utf-16-be", "utf-16", False),
        ("utf-32-le", "auto", True),
        ("utf-16-le", "auto", True),
    ],
)
def test_unmarked_utf16_and_utf32_are_read_when_named_or_detected(tmp_path, codec, option, detected):
    data = UTF16_TEXT.encode(codec)
    (tmp_path / "a.srt").write_bytes(data)
    write_words({"sensei": "teacher"}, tmp_path / "w.json")
    proc = vernify("overwrite", "w.json", "a.srt", "--encoding", option, cwd=tmp_path)
    assert proc.returncode == 0, proc.stderr
    assert f"read as {codec}" + (" (detected)" if detected else "") in proc.stdout
    assert (tmp_path / "[Vernified] a.srt").read_bytes() == UTF16_TEXT.replace("sensei", "teacher").encode(codec)


@pytest.mark.parametrize(
    "data,args,message",
    [
        (
            UTF16_TEXT.encode("utf-16-le"),
            [],
            "line 1: not UTF-8 text (zero byte at offset 1: utf-16-le without a byte order mark);"
            " read it with --encoding utf-16-le or auto",
        ),
        (
            UTF16_TEXT.encode("utf-16-le"),
            ["--encoding", "cp1252"],
            "line 1: not UTF-8 text (zero byte at offset 1: utf-16-le without a byte order mark);"
            " read it with --encoding utf-16-le or auto",
        ),
        (
            b"1\n00:00:01,000 --> 00:00:02,000\nHello\0sensei\n",
            ["--encoding", "auto"],
            "line 3: not UTF-8 text (zero byte at offset 37: UTF-16 or UTF-32 without a byte order mark?)",
        ),
    ],
)
def test_zero_bytes_that_are_not_named_are_refused(tmp_path, data, args, message):
    (tmp_path / "a.srt").write_bytes(data)
    proc = vernify("overwrite", EXAMPLES / "words.json", "a.srt", *args, cwd=tmp_path)
    assert proc.returncode == 1
    assert proc.stderr == f"failed: a.srt: {message}\n"
    assert tree(tmp_path) == {"a.srt": data}


@pytest.mark.parametrize(
    "text,codec",
    [
        ("1\n00:00:01,000 --> 00:00:02,000\nĀčž 一 sensei\nand a second line\n", "utf-16-le"),
        ("1\n00:00:01,000 --> 00:00:02,000\nĀčž 一 sensei\nand a second line\n", "utf-16-be"),
        ("1\n00:00:01,000 --> 00:00:02,000\nsensei 😀\n", "utf-32-le"),
        ("1\n00:00:01,000 --> 00:00:02,000\nsensei 😀\n", "utf-32-be"),
    ],
)
def test_zero_byte_patterns(text, codec):
    assert zero_bytes.unmarked_encoding(text.encode(codec)) == codec
    assert encodings.choose(text.encode(codec), "auto") == encodings.Choice(codec, detected=True)


@pytest.mark.parametrize("data", [b"", b"plain", b"a\0b", b"\0\0\0\0", b"ab\0"])
def test_zero_bytes_without_a_pattern(data):
    assert zero_bytes.unmarked_encoding(data) is None


def test_a_malformed_webvtt_block_stays_and_the_rest_is_rewritten(tmp_path):
    data = VTT + b"\nMALFORMEDCUE -->\nsensei\n\n00:05.000 --> 00:06.000\nsensei\n"
    (tmp_path / "a.vtt").write_bytes(data)
    write_words({"sensei": "teacher"}, tmp_path / "w.json")
    proc = vernify("overwrite", "w.json", "a.vtt", "-v", cwd=tmp_path)
    assert proc.returncode == 0, proc.stderr
    assert "line 9: cue timings not readable" in proc.stdout + proc.stderr
    assert (tmp_path / "[Vernified] a.vtt").read_bytes() == (
        VTT.replace(b"sensei", b"teacher") + b"\nMALFORMEDCUE -->\nsensei\n\n00:05.000 --> 00:06.000\nteacher\n"
    )


def test_a_words_value_holding_a_zero_byte_stops_the_run(tmp_path):
    (tmp_path / "a.srt").write_bytes(SRT)
    (tmp_path / "w.json").write_bytes(b'{"sensei": "a\\u0000b"}')
    before = tree(tmp_path)
    proc = vernify("overwrite", "w.json", "a.srt", cwd=tmp_path)
    assert proc.returncode == 2
    assert 'w.json: key "sensei" (index 0 in application order): the value holds a zero byte' in proc.stderr
    assert tree(tmp_path) == before
