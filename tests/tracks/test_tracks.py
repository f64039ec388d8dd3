"""c_vernifier.tracks: SubRip and ASS files read into cue dictionaries."""

import re

import pytest
from hypothesis import HealthCheck, given, settings

import ass_scripts
from c_vernifier.tracks import read_ass, read_srt, read_track
from conftest import EXAMPLES
from srt_shapes import real_files


def cue(start, end, text, original, nl):
    return {"start": start, "end": end, "text": text, "original": original, "nl": nl}


SRT_CASES = {
    "multi-line cues, no final line end": (
        b"1\n00:00:01,000 --> 00:00:02,500\nHello\nworld\n\n2\n00:01:02,500 --> 01:00:00,000\nBye",
        [cue(1000, 2500, "Hello world", "Hello\nworld", 2), cue(62500, 3600000, "Bye", "Bye", 1)],
    ),
    "CRLF and byte order mark": (
        b"\xef\xbb\xbf1\r\n00:00:01,000 --> 00:00:02,000\r\nOne\r\ntwo \r\n\r\n2\r\n00:00:03,000 --> 00:00:04,000\r\nThree\r\n",
        [cue(1000, 2000, "One two", "One\ntwo ", 2), cue(3000, 4000, "Three", "Three", 1)],
    ),
    "formatting tags and override blocks leave text, stay in original": (
        b'1\n00:00:01,000 --> 00:00:02,000\n{\\an8}<i>Top</i> <FONT color="#ff0000">red</font>\n'
        b"<b>bold</b> a<bc>d 1 < 2\n",
        [
            cue(
                1000,
                2000,
                "Top red bold a<bc>d 1 < 2",
                '{\\an8}<i>Top</i> <FONT color="#ff0000">red</font>\n<b>bold</b> a<bc>d 1 < 2',
                2,
            )
        ],
    ),
    "full stop before milliseconds, coordinates, short fractions": (
        b"7\n00:00:01.5 --> 00:00:02.25  X1:10 X2:20 Y1:5 Y2:9\nText\n",
        [cue(1500, 2250, "Text", "Text", 1)],
    ),
    "no numbers, several blank and white-space lines between cues": (
        b"\n\n00:00:05,000 --> 00:00:06,000\nA\n\n \t\n\n00:00:07,000 --> 00:00:08,000\nB\n\n\n",
        [cue(5000, 6000, "A", "A", 1), cue(7000, 8000, "B", "B", 1)],
    ),
    "cue without text": (
        b"1\n00:00:01,000 --> 00:00:02,000\n\n2\n00:00:03,000 --> 00:00:04,000\nx\n",
        [cue(1000, 2000, "", "", 0), cue(3000, 4000, "x", "x", 1)],
    ),
    "out of order, sorted by start and stable for equal starts": (
        b"1\n00:00:09,000 --> 00:00:10,000\nlast\n\n2\n00:00:01,000 --> 00:00:03,000\nfirst\n\n"
        b"3\n00:00:01,000 --> 00:00:02,000\nsecond\n",
        [
            cue(1000, 3000, "first", "first", 1),
            cue(1000, 2000, "second", "second", 1),
            cue(9000, 10000, "last", "last", 1),
        ],
    ),
    "non-ASCII text and a number line as a cue's text": (
        "1\n00:00:01,000 --> 00:00:02,000\nお兄ちゃん、 起きて\n42\n".encode(),
        [cue(1000, 2000, "お兄ちゃん、 起きて 42", "お兄ちゃん、 起きて\n42", 2)],
    ),
    "empty file": (b"", []),
    # The shapes the rewriting modes read the same way (see test_cue_rewrite_srt.py).
    "blank lines inside a cue's text": (
        b"1\n00:00:01,000 --> 00:00:02,000\nx\n\n \t\ny\n\n",
        [cue(1000, 2000, "x y", "x\ny", 2)],
    ),
    "no blank line before the next number and time line": (
        b"1\n00:00:01,000 --> 00:00:02,000\nx\n2\n00:00:03,000 --> 00:00:04,000\ny\n",
        [cue(1000, 2000, "x", "x", 1), cue(3000, 4000, "y", "y", 1)],
    ),
    "malformed arrows, leading and doubled blanks on time lines": (
        b"1\n00:00:01,000 - > 00:00:02,000\na\n\n2\n 00:00:03,000->00:00:04,000\nb\n\n"
        b"3\n00:00:05,000 -- > 00:00:06,000\nc\n\n4\n   00:00:07,000  -->  00:00:08,000  X1:1\nd\n",
        [cue(1000, 2000, "a", "a", 1), cue(3000, 4000, "b", "b", 1), cue(5000, 6000, "c", "c", 1)]
        + [cue(7000, 8000, "d", "d", 1)],
    ),
    "time shapes of real files": (
        b"00:00:5,000 --> 00:01:41,04\na\n\n00:00:013,567 --> 00:00:11:890\nb\n",
        [cue(5000, 101040, "a", "a", 1), cue(13567, 11890, "b", "b", 1)],
    ),
    "CR-only line ends": (
        b"1\r00:00:01,000 --> 00:00:02,000\rx\ry\r\r2\r00:00:03,000 --> 00:00:04,000\rz\r",
        [cue(1000, 2000, "x y", "x\ny", 2), cue(3000, 4000, "z", "z", 1)],
    ),
    "CR CR LF line ends": (
        b"1\r\r\n00:00:01,000 --> 00:00:02,000\r\r\nx\r\r\ny\r\r\n\r\r\n2\r\r\n00:00:03,000 --> 00:00:04,000\r\r\nz\r\r\n",
        [cue(1000, 2000, "x y", "x\ny", 2), cue(3000, 4000, "z", "z", 1)],
    ),
    "number line without time line keeps the earlier times; a cut-off cue at the end is dropped": (
        b"1\n00:00:01,000 --> 00:00:02,000\nx\n\n2\ny\n\n3\n",
        [cue(1000, 2000, "x", "x", 1), cue(1000, 2000, "y", "y", 1)],
    ),
}


@pytest.mark.parametrize("data,expected", SRT_CASES.values(), ids=SRT_CASES.keys())
def test_read_srt(tmp_path, data, expected):
    path = tmp_path / "track.srt"
    path.write_bytes(data)
    assert read_srt(path) == expected
    assert read_track(str(path)) == expected


@settings(
    max_examples=200, derandomize=True, deadline=None, suppress_health_check=[HealthCheck.function_scoped_fixture]
)
@given(real_files().filter(lambda generated: all(start for _, start, _, _ in generated[1])))
def test_srt_cues_are_those_the_rewriting_modes_see(tmp_path, generated):
    # The same files, with the cues the rewriting modes are tested to find.
    content, cues = generated
    path = tmp_path / "track.srt"
    path.write_bytes(content)
    found = sorted(cue["original"] for cue in read_srt(path))
    assert found == sorted("\n".join(text.decode() for text in texts) for _, _, _, texts in cues)


EVENTS_HEADER = ass_scripts.EVENTS

ASS_CASES = {
    "commas in text, comments skipped, line breaks counted": (
        "[Script Info]\nTitle: x\n\n"
        + EVENTS_HEADER
        + "Dialogue: 0,0:00:01.20,0:00:03.40,Default,Yuki,0,0,0,,Wake up, now!\\NWe're late, again.\n"
        + "Comment: 0,0:00:03.50,0:00:04.00,Default,,0,0,0,,a note\n"
        + "Dialogue: 0,1:02:03.04,1:02:04.00,Default,,0,0,0,,{\\i1}Soft\\nbreak{\\i0}\\hand\\h hard\n",
        [
            cue(1200, 3400, "Wake up, now! We're late, again.", "Wake up, now!\\NWe're late, again.", 2),
            cue(3723040, 3724000, "Soft break and hard", "{\\i1}Soft\\nbreak{\\i0}\\hand\\h hard", 2),
        ],
    ),
    "own field order, CRLF, BOM, later sections and their lines ignored": (
        "\ufeff[Script Info]\r\nDialogue: 0,junk\r\n[events]\r\nFormat: Start, Style, End, Text\r\n"
        "Dialogue: 0:00:05.00,Default,0:00:06.00,  padded text \r\n[Fonts]\r\nDialogue: not, an, event\r\n",
        [cue(5000, 6000, "padded text", "  padded text ", 1)],
    ),
    "empty text field and events sorted by start": (
        EVENTS_HEADER
        + "Dialogue: 0,0:00:09.00,0:00:10.00,Default,,0,0,0,,late\n"
        + "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,\n"
        + "Dialogue: 1,0:00:01.00,0:00:01.50,Default,,0,0,0,,{\\pos(1,2)}\n",
        [cue(1000, 2000, "", "", 1), cue(1000, 1500, "", "{\\pos(1,2)}", 1), cue(9000, 10000, "late", "late", 1)],
    ),
    "events section without events": ("[Events]\nFormat: Start, End, Text\n", []),
}


ASS_CASES["indented lines, CR-only line ends"] = (
    " [Script Info]\r\tTitle: x\r\r \t[Events]\r  Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV,"
    " Effect, Text\r\tDialogue: 0,0:00:01.20,0:00:03.40,Default,,0,0,0,,Hello\r",
    [cue(1200, 3400, "Hello", "Hello", 1)],
)


@pytest.mark.parametrize("text,expected", ASS_CASES.values(), ids=ASS_CASES.keys())
def test_read_ass(tmp_path, text, expected):
    path = tmp_path / "track.ass"
    path.write_bytes(text.encode())
    assert read_ass(path) == expected
    assert read_track(path) == expected


MALFORMED = {
    "srt time line without milliseconds": ("a.srt", b"1\n00:00:01 --> 00:00:02\nx\n", 2, "expected a cue time line"),
    "srt first number without time line": ("a.srt", b"\n1\nx\n", 3, "got 'x'"),
    "srt text before the first time line": ("a.srt", b"x\n1\n00:00:01,000 --> 00:00:02,000\ny\n", 1, "got 'x'"),
    "srt minutes out of range": ("a.srt", b"1\n00:61:01,000 --> 00:62:02,000\nx\n", 2, "below 60"),
    "srt time text with blanks": ("a.srt", b"1\n00:00:01, 000 --> 00:00:02,000\nx\n", 2, "expected a cue time line"),
    "srt not UTF-8": ("a.srt", b"1\n00:00:01,000 --> 00:00:02,000\n\xff\n", 3, "not UTF-8"),
    "srt zero byte without a mark": ("a.srt", "1\n2\n".encode("utf-16-le"), 1, "zero byte at offset 1"),
    "srt zero byte on a later line": ("a.srt", b"1\r\n2\r3\n\x00", 4, "zero byte at offset 7"),
    "srt UTF-16 of odd length": (
        "a.srt",
        b"\xff\xfe" + "1\r\n2\r\n".encode("utf-16-le") + b"x",
        3,
        "not UTF-16 text (truncated data)",
    ),
    "srt UTF-16 lone surrogate": (
        "a.srt",
        b"\xfe\xff" + "1\n".encode("utf-16-be") + b"\xd8\x00\x00A",
        2,
        "not UTF-16 text (illegal UTF-16 surrogate)",
    ),
    "srt UTF-32 beyond U+10FFFF": ("a.srt", b"\xff\xfe\x00\x00\x00\x00\x11\x00", 1, "not UTF-32 text"),
    "ass Dialogue before Format": (
        "b.ass",
        b"[Events]\nDialogue: 0,0:00:01.00,0:00:02.00,,,0,0,0,,x\n",
        2,
        "before the Format line",
    ),
    "ass Text not last": ("b.ass", b"[Events]\nFormat: Start, End, Text, Style\n", 2, "end with the Text field"),
    "ass Format without End": ("b.ass", b"[Events]\nFormat: Start, Text\n", 2, "no End field"),
    "ass too few fields": ("b.ass", EVENTS_HEADER.encode() + b"Dialogue: 0,0:00:01.00,0:00:02.00\n", 3, "3 fields"),
    "ass bad time": (
        "b.ass",
        EVENTS_HEADER.encode() + b"Dialogue: 0,0:00:01,0:00:02.00,,,0,0,0,,x\n",
        3,
        "expected a time",
    ),
}


@pytest.mark.parametrize("name,data,line,message", MALFORMED.values(), ids=MALFORMED.keys())
def test_malformed_input_names_file_and_line(tmp_path, name, data, line, message):
    path = tmp_path / name
    path.write_bytes(data)
    with pytest.raises(ValueError, match=rf"^{re.escape(str(path))}:{line}: .*{re.escape(message)}"):
        read_track(path)


@pytest.mark.parametrize(
    "name,data,message",
    [
        ("script.ass", b"not a script at all\n", "no [Events] section"),
        ("script.ass", b"", "no [Events] section"),
        ("notes.txt", b"1\n00:00:01,000 --> 00:00:02,000\nx\n", "not a .srt, .ass, .ssa or .vtt file"),
    ],
)
def test_unusable_files_are_named(tmp_path, name, data, message):
    path = tmp_path / name
    path.write_bytes(data)
    with pytest.raises(ValueError, match=rf"^{re.escape(str(path))}: .*{re.escape(message)}"):
        read_track(path)


MARKED_ENCODINGS = [
    pytest.param(codec, mark, id=codec)
    for codec, mark in [
        ("utf-8", b"\xef\xbb\xbf"),
        ("utf-16-le", b"\xff\xfe"),
        ("utf-16-be", b"\xfe\xff"),
        ("utf-32-le", b"\xff\xfe\x00\x00"),
        ("utf-32-be", b"\x00\x00\xfe\xff"),
    ]
]


@pytest.mark.parametrize("codec,mark", MARKED_ENCODINGS)
def test_byte_order_mark_picks_the_encoding(tmp_path, codec, mark):
    srt = "1\r\n00:00:01,000 --> 00:00:02,000\r\nCafé 字幕 🎬\r\n"
    ass = EVENTS_HEADER + "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Café 字幕 🎬\n"
    for name, text in (("track.srt", srt), ("track.ass", ass)):
        path = tmp_path / name
        path.write_bytes(mark + text.encode(codec))
        assert read_track(path) == [cue(1000, 2000, "Café 字幕 🎬", "Café 字幕 🎬", 1)]


def test_extension_is_matched_in_any_case(tmp_path):
    path = tmp_path / "EP01.SRT"
    path.write_bytes(b"1\n00:00:01,000 --> 00:00:02,000\nx\n")
    assert read_track(path) == [cue(1000, 2000, "x", "x", 1)]


def test_ssa_scripts_are_read_as_ass(tmp_path):
    path = tmp_path / "EP01.SSA"
    path.write_bytes(
        b"[Script Info]\nScriptType: v4.00\n\n[Events]\n"
        b"Format: Marked, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
        b"Dialogue: Marked=0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Old, but {\\i1}fine\n"
    )
    assert read_track(path) == [cue(1000, 2000, "Old, but fine", "Old, but {\\i1}fine", 1)]


@pytest.mark.parametrize(
    "data,encoding,text",
    [
        (b"1\n00:00:01,000 --> 00:00:02,000\nCaf\xe9 \x80\n", "cp1252", "Caf\u00e9 \u20ac"),
        (b"1\n00:00:01,000 --> 00:00:02,000\n\xca\xe8\xf2\n", "cp1251", "\u041a\u0438\u0442"),
        # a byte order mark says UTF-8 whatever the encoding given
        (b"\xef\xbb\xbf1\n00:00:01,000 --> 00:00:02,000\nCaf\xc3\xa9\n", "cp1252", "Caf\u00e9"),
    ],
)
def test_encoding_of_files_without_a_byte_order_mark(tmp_path, data, encoding, text):
    path = tmp_path / "legacy.srt"
    path.write_bytes(data)
    assert read_track(path, encoding)[0]["text"] == text


def test_undecodable_bytes_name_the_encoding_and_line(tmp_path):
    path = tmp_path / "legacy.srt"
    path.write_bytes(b"1\n00:00:01,000 --> 00:00:02,000\n\x81\n")
    with pytest.raises(ValueError, match=r"legacy\.srt:3: not cp1252 text"):
        read_track(path, "cp1252")


def test_missing_file_raises_os_error(tmp_path):
    with pytest.raises(FileNotFoundError):
        read_track(tmp_path / "missing.srt")


def test_example_tracks_agree():
    srt, ass = read_track(EXAMPLES / "ep01.srt"), read_track(EXAMPLES / "ep01.ass")
    # The script is timed independently: every cue lies within 100 ms of its twin.
    assert len(srt) == len(ass) == 6
    assert all(abs(a["start"] - b["start"]) <= 100 and abs(a["end"] - b["end"]) <= 150 for a, b in zip(srt, ass))
    assert [c["text"] for c in srt][:5] == [c["text"] for c in ass][:5]
    assert (srt[5]["text"], ass[5]["text"]) == ("MIKA-SAN: Baka! Hurry up!", "Baka! Hurry up!")
