"""Subtitle files in UTF-16 and UTF-32: a byte order mark names the encoding,
every mode reads the decoded text, the overwrite modes write their result in
the input's encoding with its mark, the modify modes write UTF-8 JSON. Text
that cannot be decoded, and a file without a mark that holds zero bytes, are
refused like text that is not UTF-8."""

import pytest

import conftest
from c_vernifier import cue_rewrite

WORDS = {"colour": "color"}
SRT = "1\r\n00:00:01,000 --> 00:00:02,500\r\nThe colour 🎬\r\n\r\n2\r\n00:00:03,000 --> 00:00:04,000\r\nRed\r\ncolour 字幕\r\n"
SRT_RESULT = "1\n00:00:01,000 --> 00:00:02,500\nThe color 🎬\n\n2\n00:00:03,000 --> 00:00:04,000\nRed color 字幕"
SRT_JSON = '{\n  "1" : "The color 🎬",\n  "2" : "Red color 字幕"\n}'
ASS = (
    "[Script Info]\r\nScriptType: v4.00+\r\n\r\n[Events]\r\n"
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n"
    "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,The colour 🎬\r\n"
    "Dialogue: 0,0:00:03.00,0:00:04.00,Default,,0,0,0,,colour 字幕\r\n"
)
ASS_JSON = '{\n  "1" : "The color 🎬",\n  "2" : "color 字幕"\n}'

MARKS = {
    "utf-8": b"\xef\xbb\xbf",
    "utf-16-le": b"\xff\xfe",
    "utf-16-be": b"\xfe\xff",
    "utf-32-le": b"\xff\xfe\x00\x00",
    "utf-32-be": b"\x00\x00\xfe\xff",
}


def write_words(words=None, path="words.json"):
    return conftest.write_words(WORDS if words is None else words, path)


def encoded(text, codec):
    return MARKS[codec] + text.encode(codec)


@pytest.mark.parametrize("codec", MARKS)
def test_srt_in_every_marked_encoding(workdir, capfd, codec):
    (workdir / "ep01.srt").write_bytes(encoded(SRT, codec))
    assert cue_rewrite.overwrite_subs("ep01.srt", write_words()) == "[Vernified] ep01.srt"
    assert (workdir / "[Vernified] ep01.srt").read_bytes() == encoded(SRT_RESULT, codec)
    assert cue_rewrite.cue_rewrite_py("ep01.srt", "words.json") == "[Vernified] ep01.json"
    assert (workdir / "[Vernified] ep01.json").read_bytes() == SRT_JSON.encode()
    assert capfd.readouterr() == ("", "")


@pytest.mark.parametrize("codec", MARKS)
def test_ass_in_every_marked_encoding(workdir, capfd, codec):
    (workdir / "ep01.ass").write_bytes(encoded(ASS, codec))
    assert cue_rewrite.overwrite_subs("ep01.ass", write_words()) == "[Vernified] ep01.ass"
    assert (workdir / "[Vernified] ep01.ass").read_bytes() == encoded(ASS.replace("colour", "color"), codec)
    assert cue_rewrite.cue_rewrite_py("ep01.ass", "words.json") == "[Vernified] ep01.json"
    assert (workdir / "[Vernified] ep01.json").read_bytes() == ASS_JSON.encode()
    # The position of the events' "Format:" is all that is printed.
    assert capfd.readouterr() == ("0\n", "")


def test_marked_file_without_cues(workdir):
    (workdir / "ep01.srt").write_bytes(MARKS["utf-16-le"])
    assert cue_rewrite.overwrite_subs("ep01.srt", write_words()) == "[Vernified] ep01.srt"
    assert (workdir / "[Vernified] ep01.srt").read_bytes() == MARKS["utf-16-le"]
    assert cue_rewrite.cue_rewrite_py("ep01.srt", "words.json") == "[Vernified] ep01.json"
    assert (workdir / "[Vernified] ep01.json").read_bytes() == b"null"


# (file bytes, the message's encoding and offset): the offset counts bytes of
# the file as given, the mark included.
UNDECODABLE = [
    pytest.param(encoded(SRT, "utf-16-le") + b"\n", "UTF-16", 2 + len(SRT.encode("utf-16-le")), id="utf-16-odd-length"),
    pytest.param(
        encoded("1\r\n", "utf-16-le") + b"\x00\xd8A\x00", "UTF-16", 2 + 2 * 3, id="utf-16-le-lone-high-surrogate"
    ),
    pytest.param(encoded("1\r\n", "utf-16-be") + b"\xdc\x00", "UTF-16", 2 + 2 * 3, id="utf-16-be-lone-low-surrogate"),
    pytest.param(encoded("1\r\n", "utf-32-le") + b"\x00\x00\x11\x00", "UTF-32", 4 + 4 * 3, id="utf-32-beyond-10ffff"),
    pytest.param(encoded("1\r\n", "utf-32-be") + b"\x00\x00\xd8\x00", "UTF-32", 4 + 4 * 3, id="utf-32-surrogate"),
    pytest.param(encoded("1\r\n", "utf-32-le") + b"A\x00", "UTF-32", 4 + 4 * 3, id="utf-32-cut-off"),
]
# UTF-16 without a mark: refused at its first zero byte rather than rewritten
# into garbage.
ZERO_BYTES = [
    pytest.param(SRT.encode("utf-16-le"), 1, id="utf-16-le-without-mark"),
    pytest.param(SRT.encode("utf-16-be"), 0, id="utf-16-be-without-mark"),
    pytest.param(b"1\n00:00:01,000 --> 00:00:02,000\nA\x00B\n", 33, id="one-zero-byte"),
]


def assert_refused_everywhere(workdir, capfd, data, message):
    (workdir / "ep01.srt").write_bytes(data)
    (workdir / "ep01.ass").write_bytes(data)
    names = ("[Vernified] ep01.srt", "[Vernified] ep01.ass", "[Vernified] ep01.json")
    for name in names:
        (workdir / name).write_bytes(b"earlier result")
    words = write_words()
    # SubRip, both modes: ValueError.
    for function in (cue_rewrite.overwrite_subs, cue_rewrite.cue_rewrite_py):
        with pytest.raises(ValueError) as raised:
            function("ep01.srt", words)
        assert str(raised.value) == message.format(path="ep01.srt")
    # ASS: the empty result, the reason on standard error (overwrite) or
    # standard output (modify).
    assert cue_rewrite.overwrite_subs("ep01.ass", words) == ""
    assert cue_rewrite.cue_rewrite_py("ep01.ass", words) == ""
    expected = message.format(path="ep01.ass") + "\n"
    assert capfd.readouterr() == (expected, expected)
    for name in names:
        assert (workdir / name).read_bytes() == b"earlier result"


@pytest.mark.parametrize("data,encoding,offset", UNDECODABLE)
def test_undecodable_text_is_refused(workdir, capfd, data, encoding, offset):
    message = f"Subtitle file is not valid {encoding}: {{path}} (first invalid byte at offset {offset})"
    assert_refused_everywhere(workdir, capfd, data, message)


@pytest.mark.parametrize("data,offset", ZERO_BYTES)
def test_zero_bytes_without_a_mark_are_refused(workdir, capfd, data, offset):
    message = (
        f"Subtitle file is not valid UTF-8: {{path}} (zero byte at offset {offset}, "
        "as in UTF-16 or UTF-32 without a byte order mark)"
    )
    assert_refused_everywhere(workdir, capfd, data, message)


@pytest.mark.parametrize("subfile", ["ep01.srt", "ep01.ass"])
def test_rewritten_text_that_cannot_be_encoded_back_is_refused(workdir, subfile):
    # A key taking half a character leaves bytes that UTF-16 cannot hold; the
    # result is not written.
    data = SRT if subfile.endswith(".srt") else ASS
    (workdir / subfile).write_bytes(encoded(data, "utf-16-le"))
    (workdir / ("[Vernified] " + subfile)).write_bytes(b"earlier result")
    with pytest.raises(ValueError, match=rf"^Rewritten text of cue 1 of {subfile} is not valid UTF-8"):
        cue_rewrite.overwrite_subs(subfile, write_words({"colour .": "color "}))
    assert (workdir / ("[Vernified] " + subfile)).read_bytes() == b"earlier result"
