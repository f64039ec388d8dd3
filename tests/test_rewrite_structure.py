"""Rewriter.rewrite_subtitle keeps a file's structure: a result that would
read back as other cues is not written, only subtitles have cues, zero bytes
are no UTF-8 text, and a WebVTT block without readable timings is kept."""

import pytest

from c_vernifier import Rewriter

SRT = b"1\r\n00:00:01,000 --> 00:00:02,000\r\nHello sensei\r\n\r\n2\r\n00:00:03,000 --> 00:00:04,000\r\nhello again\r\n"
VTT = b"WEBVTT\n\n7\n00:01.000 --> 00:02.000\nHello sensei\n\n00:03.000 --> 00:04.000\nhello again\n"
ASS_HEAD = b"[Script Info]\nScriptType: v4.00+\n\n[Events]\n"
ASS_FORMAT = b"Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
ASS = (
    ASS_HEAD
    + ASS_FORMAT
    + (
        b"Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Hello sensei\n"
        b"Dialogue: 0,0:00:03.00,0:00:04.00,Default,,0,0,0,,hello again\n"
    )
)


@pytest.mark.parametrize(
    "kind,data,value,label,reason",
    [
        ("srt", SRT, "teacher\n\nX", "cue 1 (number 1, line 2)", "a blank line"),
        ("srt", SRT, "teacher\n \nX", "cue 1 (number 1, line 2)", "a blank line"),
        ("srt", SRT, "X\n00:00:05,000 --> 00:00:06,000", "cue 1 (number 1, line 2)", "reads as a time line"),
        ("srt", SRT, "a --> b", "cue 1 (number 1, line 2)", "reads as a time line"),
        ("srt", SRT, "teacher\n", "cue 1 (number 1, line 2)", "a blank line"),
        ("vtt", VTT, "teacher\n\nX", "cue 1 (number 7, line 4)", 'empty line or "-->"'),
        ("vtt", VTT, "a --> b", "cue 1 (number 7, line 4)", 'empty line or "-->"'),
        ("ass", ASS, "teacher\rX", "cue 1 (number 1, line 6)", "line break"),
        ("ass", ASS, "teacher\r\nX", "cue 1 (number 1, line 6)", "line break"),
    ],
)
def test_a_result_that_would_break_its_cue_is_not_written(kind, data, value, label, reason):
    rule = Rewriter.from_mapping({"hello": "Hi", "sensei": value}, order="file")
    result = rule.rewrite_subtitle(data, kind)
    first = result.cues[0]
    assert first.after == first.before  # the whole cue keeps its text, "Hello" included
    assert result.notes[-1].startswith(f'{label}: not rewritten: key "sensei" puts ')
    assert reason in result.notes[-1]
    # Only the cue that would break stays, and its matches are not counted.
    assert [cue.after for cue in result.cues] == ["Hello sensei", "Hi again"]
    assert result.key_counts == (("hello", 1),)


def test_the_note_names_the_key_that_broke_the_cue_not_the_last_one():
    rule = Rewriter.from_mapping({"hello": "Hi", "sensei": "a\n\nb", "b": "B"}, order="file")
    result = rule.rewrite_subtitle(SRT, "srt")
    assert len(result.notes) == 1 and 'key "sensei"' in result.notes[0]
    assert [cue.after for cue in result.cues] == ["Hello sensei", "Hi again"]


@pytest.mark.parametrize(
    "kind,data,value",
    [
        pytest.param("srt", SRT, "teacher\nX", id="srt-line-break"),
        pytest.param("srt", b"1\n00:00:01,000 --> 00:00:02,000\na\n\nsensei\n", "b", id="srt-blank-line-it-had"),
        pytest.param("vtt", VTT, "teacher\n \nX", id="vtt-line-of-blanks"),
        pytest.param("ass", ASS, "teacher\nX", id="ass-line-feed-is-an-escape"),
        pytest.param("ass", ASS, "a, b", id="ass-comma-in-the-last-field"),
    ],
)
def test_line_breaks_that_keep_the_structure_are_written(kind, data, value):
    result = Rewriter.from_mapping({"sensei": value}).rewrite_subtitle(data, kind)
    assert result.notes == ()
    assert result.cues[0].after != result.cues[0].before


ASS_TEXT_IN_THE_MIDDLE = (
    ASS_HEAD
    + b"Format: Layer, Start, End, Style, Text, Effect\n"
    + b"Dialogue: 0,0:00:01.00,0:00:02.00,Default,Hello sensei,fade\n"
)


def test_the_ass_text_field_is_found_by_its_position_in_the_format_line():
    rule = Rewriter.from_mapping({"sensei": "teacher", "fade": "X"})
    result = rule.rewrite_subtitle(ASS_TEXT_IN_THE_MIDDLE, "ass")
    assert [(cue.before, cue.after, cue.start_ms, cue.end_ms) for cue in result.cues] == [
        ("Hello sensei", "Hello teacher", 1000, 2000)
    ]
    assert result.data.endswith(b",Default,Hello teacher,fade\n")
    commas = Rewriter.from_mapping({"sensei": "a, b"}).rewrite_subtitle(ASS_TEXT_IN_THE_MIDDLE, "ass")
    assert commas.data == ASS_TEXT_IN_THE_MIDDLE
    assert "comma" in commas.notes[0] and 'key "sensei"' in commas.notes[0]


@pytest.mark.parametrize(
    "kind,data,is_subtitle,cues",
    [
        pytest.param("srt", b'{"sensei": "teacher"}\n', False, 0, id="srt-words-file"),
        pytest.param("srt", b"", False, 0, id="srt-empty"),
        pytest.param(
            "srt", b"x sensei\n1\n00:00:01,000 --> 00:00:02,000\ny\n", True, 2, id="srt-text-before-first-cue"
        ),
        pytest.param("vtt", b"WEBVTT\n\nNOTE sensei\n", False, 0, id="vtt-header-only"),
        pytest.param("ass", b"[Script Info]\nTitle: sensei\n", False, 0, id="ass-no-events"),
        pytest.param(
            "ass", ASS_HEAD + ASS_FORMAT + b"Comment: 0,0:00:01.00,0:00:02.00,,,0,0,0,,x\n", True, 0, id="ass"
        ),
    ],
)
def test_only_subtitles_have_cues(kind, data, is_subtitle, cues):
    result = Rewriter.from_mapping({"sensei": "teacher"}).rewrite_subtitle(data, kind)
    assert (result.is_subtitle, len(result.cues)) == (is_subtitle, cues)
    if not cues:
        assert result.data == data


@pytest.mark.parametrize(
    "data,line,offset",
    [
        pytest.param("1\n00:00:01,000 --> 00:00:02,000\nsensei\n".encode("utf-16-le"), 1, 1, id="utf-16-le"),
        pytest.param("1\n00:00:01,000 --> 00:00:02,000\nsensei\n".encode("utf-32-be"), 1, 0, id="utf-32-be"),
        pytest.param(b"1\n00:00:01,000 --> 00:00:02,000\nsen\0sei\n", 3, 35, id="one-zero-byte"),
    ],
)
def test_zero_bytes_are_no_utf8_text(data, line, offset):
    with pytest.raises(ValueError) as raised:
        Rewriter.from_mapping({"sensei": "teacher"}).rewrite_subtitle(data, "srt", name="ep01.srt")
    assert str(raised.value) == (
        f"ep01.srt is not UTF-8 text: line {line}, byte offset {offset} is a zero byte"
        " (UTF-16 or UTF-32 without a byte order mark?)"
    )


@pytest.mark.parametrize(
    "block,line",
    [
        pytest.param(b"MALFORMEDCUE -->\nsensei lost\n", 6, id="no-times"),
        pytest.param(b"00:01:39 --> 00:01:40.000\nsensei lost\n", 6, id="time-without-milliseconds"),
        pytest.param(b"id\n00:01:39 --> 00:01:40.000\nsensei lost\n", 7, id="with-identifier"),
    ],
)
def test_a_webvtt_block_without_readable_timings_stays_as_it_is(block, line):
    data = b"WEBVTT\n\n00:01.000 --> 00:02.000\nsensei\n\n" + block + b"\n00:03.000 --> 00:04.000\nsensei\n"
    result = Rewriter.from_mapping({"sensei": "teacher"}).rewrite_subtitle(data, "vtt")
    assert result.data == data.replace(b"sensei\n", b"teacher\n")
    assert [cue.after for cue in result.cues] == ["teacher", "teacher"]
    assert result.notes == (
        f"line {line}: cue timings not readable (times are HH:MM:SS.mmm or MM:SS.mmm); block left as it is",
    )


def test_unreadable_timings_after_a_cue_text_end_that_cue():
    data = b"WEBVTT\n\n00:01.000 --> 00:02.000\nsensei\nbad --> timing\nsensei kept\n"
    result = Rewriter.from_mapping({"sensei": "teacher"}).rewrite_subtitle(data, "vtt")
    assert result.data == b"WEBVTT\n\n00:01.000 --> 00:02.000\nteacher\nbad --> timing\nsensei kept\n"
    assert "line 5: cue timings not readable" in result.notes[0]
