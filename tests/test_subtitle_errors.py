"""A subtitle the engine refuses raises ValueError (its message as ever) that
carries the place as data: source, line and byte offset, the reason, and what
was found where something else was expected; read_cues(strict=True) refuses
what the lenient reading passes over."""

import pytest

from c_vernifier import Rewriter
from c_vernifier._rewriter import read_cues

UTF16_CUE = "1\n00:00:01 --> x\nHi\n".encode("utf-16")  # with its mark


def rewrite(data, **kwargs):
    return Rewriter.from_mapping({"\\xa9": "", "x": "y"}).rewrite_subtitle(data, "srt", **kwargs)


@pytest.mark.parametrize(
    "call,message,attributes",
    [
        pytest.param(
            lambda: rewrite(b"1\n00:00:01,000 --> 00:00:02,000\n\xe9\n", name="ep01.srt"),
            "ep01.srt is not valid UTF-8: line 3, byte offset 32 (decode other encodings first)",
            ("ep01.srt", 3, 32, "not valid UTF-8", None),
            id="not UTF-8",
        ),
        pytest.param(
            lambda: read_cues(b"1\n\x00", "srt"),
            "subtitle data is not UTF-8 text: line 2, byte offset 2 is a zero byte",
            ("subtitle data", 2, 2, "not UTF-8 text", None),
            id="zero byte",
        ),
        pytest.param(
            lambda: rewrite(b"\xff\xfe\x00\xd8"),
            "Subtitle file is not valid UTF-16: subtitle data (first invalid byte at offset 2)",
            ("subtitle data", None, 2, "not valid UTF-16", None),
            id="UTF-16 that cannot be decoded",
        ),
        pytest.param(
            lambda: rewrite("7\n00:00:01,000 --> 00:00:02,000\nx\n\n7\n00:00:03,000 --> 00:00:04,000\né\n".encode()),
            "subtitle data, cue 2 (number 7, line 6): ",
            ("subtitle data", 6, 67, None, None),
            id="rewritten text not UTF-8",
        ),
        pytest.param(
            lambda: read_cues(b"hello\n", "vtt", name="a.vtt"),
            "a.vtt: line 1: no WEBVTT header and no cue: not a WebVTT file",
            ("a.vtt", 1, 0, "no WEBVTT header and no cue: not a WebVTT file", None),
            id="not WebVTT",
        ),
        pytest.param(
            lambda: read_cues(UTF16_CUE, "srt", "b.srt", strict=True),
            "b.srt: line 2: expected a cue time line 'HH:MM:SS,mmm --> HH:MM:SS,mmm', got \"00:00:01 --> x\"",
            ("b.srt", 2, 6, "expected a cue time line 'HH:MM:SS,mmm --> HH:MM:SS,mmm'", "00:00:01 --> x"),
            id="strict SubRip, offset in the UTF-16 bytes",
        ),
        pytest.param(
            lambda: read_cues(b"[Script Info]\n", "ass", "c.ass", strict=True),
            "c.ass: not an ASS script: no [Events] section",
            ("c.ass", None, 0, "not an ASS script: no [Events] section", None),
            id="strict ASS without events",
        ),
    ],
)
def test_refusals_carry_their_place(call, message, attributes):
    with pytest.raises(ValueError) as info:
        call()
    error = info.value
    assert type(error) is ValueError
    assert str(error).startswith(message)
    source, line, offset, reason, found = attributes
    assert (error.source, error.line, error.offset, error.found) == (source, line, offset, found)
    if reason is not None:
        assert error.reason == reason


@pytest.mark.parametrize(
    "kind,data",
    [
        ("srt", b"1\n00:00:01 --> 00:00:02\nx\n"),
        ("srt", b"x\n1\n00:00:01,000 --> 00:00:02,000\ny\n"),
        ("ass", b"[Events]\nFormat: Start, End, Text, Style\n"),
        ("ass", b"[Events]\nDialogue: 0,0:00:01.00,0:00:02.00,,,0,0,0,,x\n"),
    ],
)
def test_strict_reading_refuses_what_lenient_reading_passes_over(kind, data):
    read_cues(data, kind)
    with pytest.raises(ValueError):
        read_cues(data, kind, strict=True)


def test_strict_must_be_a_bool():
    with pytest.raises(TypeError, match="read_cues\\(\\) argument 'strict' must be bool, not int"):
        read_cues(b"", "srt", strict=1)


def test_track_reader_quotes_what_it_found_as_python_does(tmp_path):
    from c_vernifier.tracks import read_track

    path = tmp_path / "nbsp.srt"
    path.write_bytes("1\n00:00:01\u00a0--> 00:00:02,000\nx\n".encode())
    with pytest.raises(ValueError) as info:
        read_track(path)
    assert str(info.value) == (
        f"{path}:2: expected a cue time line 'HH:MM:SS,mmm --> HH:MM:SS,mmm', got '00:00:01\\xa0 --> 00:00:02,000'"
    )
