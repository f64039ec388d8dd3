"""Rewriter.rewrite_subtitle: a subtitle file's bytes in memory with only its
rewritten cue texts replaced (line ends, numbers, time lines, blank lines, the
byte order mark and the encoding stay), markup left alone unless asked, and
read_cues, the engine's cue reader for the track reader."""

import concurrent.futures
import pickle

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from ass_scripts import BARE_HEAD, DIALOGUE_FIELDS, HEAD
from c_vernifier import Rewriter, SubtitleCue, SubtitleResult
from c_vernifier._rewriter import TrackCue, read_cues
from conftest import engine_result
from srt_shapes import real_files

WORDS = {"-san": "", "sensei": "teacher", "colour": "color"}
MARKUP_WORDS = {"pos": "X", "blur": "B", "n": "m", "font": "F", "red": "R", "an8": "x", "i": "I"}


@pytest.fixture(scope="module")
def rewriter():
    return Rewriter.from_mapping(WORDS, order="bytes")


@pytest.fixture(scope="module")
def markup_rewriter():
    return Rewriter.from_mapping(MARKUP_WORDS, order="bytes")


# ------------------------------------------------------------ faithful results

FAITHFUL_CASES = [
    pytest.param(
        "srt",
        b"1\r\n00:00:01,000 --> 00:00:02,000\r\n- Tanaka-san?\r\n- Sensei!\r\n\r\n"
        b"2\r\n00:00:03,000 --> 00:00:04,000\r\nNothing here.\r\n",
        b"1\r\n00:00:01,000 --> 00:00:02,000\r\n- Tanaka?\r\n- teacher!\r\n\r\n"
        b"2\r\n00:00:03,000 --> 00:00:04,000\r\nNothing here.\r\n",
        id="crlf-two-line-dialogue",
    ),
    pytest.param(
        "srt",
        b"\xef\xbb\xbf1\n00:00:01,000 --> 00:00:02,000 X1:100 X2:600 Y1:20 Y2:50\ncolour\n",
        b"\xef\xbb\xbf1\n00:00:01,000 --> 00:00:02,000 X1:100 X2:600 Y1:20 Y2:50\ncolor\n",
        id="bom-and-coordinates",
    ),
    pytest.param(
        "srt",
        b"1\r00:00:01,000 --> 00:00:02,000\rcolour\rsensei\r\r2\r00:00:03,000 --> 00:00:04,000\rcolour",
        b"1\r00:00:01,000 --> 00:00:02,000\rcolor\rteacher\r\r2\r00:00:03,000 --> 00:00:04,000\rcolor",
        id="cr-and-no-final-line-end",
    ),
    pytest.param(
        "srt",
        b"\n\n1\n00:00:01,000 --> 00:00:02,000\ncolour\n\n\n\n1\n00:00:03,000 --> 00:00:04,000\ncolour\n\n\n",
        b"\n\n1\n00:00:01,000 --> 00:00:02,000\ncolor\n\n\n\n1\n00:00:03,000 --> 00:00:04,000\ncolor\n\n\n",
        id="repeated-blank-lines-and-numbers",
    ),
    pytest.param(
        "srt",
        "1\r\n00:00:01,000 --> 00:00:02,000\r\nÉcole-san\r\n".encode("utf-16"),
        "1\r\n00:00:01,000 --> 00:00:02,000\r\nÉcole\r\n".encode("utf-16"),
        id="utf-16",
    ),
    pytest.param(
        "srt",
        b"\xfe\xff" + "1\n00:00:01,000 --> 00:00:02,000\nsensei\n".encode("utf-16-be"),
        b"\xfe\xff" + "1\n00:00:01,000 --> 00:00:02,000\nteacher\n".encode("utf-16-be"),
        id="utf-16-be",
    ),
    pytest.param(
        "ass",
        (HEAD + DIALOGUE_FIELDS + "Sensei, the colour\n" + DIALOGUE_FIELDS + "x").replace("\n", "\r\n").encode(),
        (HEAD + DIALOGUE_FIELDS + "teacher, the color\n" + DIALOGUE_FIELDS + "x").replace("\n", "\r\n").encode(),
        id="ass-crlf-no-final-line-end",
    ),
]


@pytest.mark.parametrize("kind,data,expected", FAITHFUL_CASES)
def test_only_cue_texts_change(rewriter, kind, data, expected):
    assert rewriter.rewrite_subtitle(data, kind).data == expected


def test_result_lists_every_cue_with_its_texts_and_counts(rewriter):
    data = (
        b"1\r\n00:00:01,000 --> 00:00:02,500\r\n- Tanaka-san?\r\n- Sensei!\r\n\r\n"
        b"1\r\n00:00:03,000 --> 00:00:04,000\r\nSuzuki-san, Sato-san\r\n"
    )
    result = rewriter.rewrite_subtitle(data, "srt")
    assert isinstance(result, SubtitleResult)
    assert all(isinstance(cue, SubtitleCue) for cue in result.cues)
    assert result.cues == [
        (1, "1", 1000, 2500, "- Tanaka-san?\n- Sensei!", "- Tanaka?\n- teacher!"),
        (2, "1", 3000, 4000, "Suzuki-san, Sato-san", "Suzuki, Sato"),
    ]
    assert result.key_counts == (("-san", 3), ("sensei", 1))
    assert result.notes == ()
    with pytest.raises(AttributeError):
        result.data = b""  # type: ignore[misc]


def test_ass_cues_are_numbered_by_event(rewriter):
    data = (
        BARE_HEAD + DIALOGUE_FIELDS + "one\nComment: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,c\n"
        "Dialogue: 0,0:00:05.00\n" + DIALOGUE_FIELDS.replace("0:00:01.00", "1:02:03.04") + "three\n"
    ).encode()
    result = rewriter.rewrite_subtitle(data, "ass")
    assert [(cue.number, cue.start_ms, cue.before) for cue in result.cues] == [
        ("1", 1000, "one"),
        ("3", 3723040, "three"),
    ]
    assert len(result.notes) == 1 and "Dialogue line 2" in result.notes[0]


@pytest.mark.parametrize(
    "words,expected",
    [
        pytest.param({"a b": "x"}, b"a\r\nb\n", id="no-match-across-a-line-break"),
        pytest.param({"a\\sb": "x"}, b"x\n", id="unless-the-key-says-so"),
        pytest.param({"b": "b\nc"}, b"a\r\nb\r\nc\n", id="added-break-takes-the-cues-line-end"),
    ],
)
def test_line_breaks_inside_a_cue(words, expected):
    data = b"1\n00:00:01,000 --> 00:00:02,000\na\r\nb\n"
    result = Rewriter.from_mapping(words).rewrite_subtitle(data, "srt")
    assert result.data == b"1\n00:00:01,000 --> 00:00:02,000\n" + expected


def test_a_rewrite_that_would_split_a_cue_is_noted():
    result = Rewriter.from_mapping({"b": "b\n\nc"}).rewrite_subtitle(b"1\n00:00:01,000 --> 00:00:02,000\nb\n", "srt")
    assert len(result.notes) == 1 and "blank line" in result.notes[0]


@settings(max_examples=150, deadline=None)
@given(real_files())
def test_subrip_shapes_keep_every_byte_but_the_words(rewriter, generated):
    data, cues = generated
    assert rewriter.rewrite_subtitle(data, "srt").data == data.replace(b"colour", b"color")
    unmatched = Rewriter.from_mapping({"zzz": "y", "<i>": ""}).rewrite_subtitle(data, "srt")
    assert unmatched.data == data and unmatched.key_counts == ()
    assert [int(cue.number) for cue in unmatched.cues] == [number for number, *_ in cues]


ASS_TEXTS = st.sampled_from(["The colour", "{\\i1}colour{\\i0}", "a,b,,c", "", "\\Ncolour\\h", "{unclosed colour"])


@st.composite
def ass_scripts(draw, line_ends=("\n", "\r\n", "\r")):
    lines = ["[Script Info]", "ScriptType: v4.00+"] + draw(st.sampled_from([[], ["Title: colour"]]))
    lines += ["", "[Events]", EVENTS_FORMAT_LINE]
    for _ in range(draw(st.integers(0, 5))):
        kind = draw(st.sampled_from(["Dialogue:", "Comment:", "  Dialogue:"]))
        lines.append(kind + DIALOGUE_FIELDS.removeprefix("Dialogue:") + draw(ASS_TEXTS))
    line_end = draw(st.sampled_from(line_ends))
    text = line_end.join(lines) + draw(st.sampled_from(["", line_end]))
    return (b"\xef\xbb\xbf" if draw(st.booleans()) else b"") + text.encode()


EVENTS_FORMAT_LINE = "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text"


@settings(max_examples=150, deadline=None)
@given(ass_scripts())
def test_ass_shapes_keep_every_byte_but_the_words(rewriter, data):
    expected = data.replace(
        b"Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,The colour",
        b"Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,The color",
    )
    expected = expected.replace(b"{\\i1}colour{\\i0}", b"{\\i1}color{\\i0}").replace(b"\\Ncolour\\h", b"\\Ncolor\\h")
    expected = expected.replace(b"{unclosed colour", b"{unclosed color")
    # Comment lines and the script info are no cue texts.
    for kept in (b"Comment: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,", b"Title: "):
        for text in (b"The ", b"{\\i1}", b"\\N", b"{unclosed "):
            expected = expected.replace(kept + text + b"color", kept + text + b"colour")
    assert rewriter.rewrite_subtitle(data, "ass").data == expected
    assert Rewriter.from_mapping({"zzz": ""}).rewrite_subtitle(data, "ass").data == data


# ---------------------------------------------------------------------- markup

ASS_LINE = "{\\pos(10,20)\\blur2}Oni-chan\\Nblur n pos"
SRT_LINE = '<font color="red">{\\an8}red font</font> <i>i</i>'


@pytest.mark.parametrize(
    "kind,text,expected,expected_everywhere",
    [
        ("ass", ASS_LINE, "{\\pos(10,20)\\blur2}OmI-cham\\NB m X", "{\\X(10,20)\\B2}OmI-cham\\mB m X"),
        ("srt", SRT_LINE, '<font color="red">{\\an8}R F</font> <i>I</i>', '<F color="R">{\\x}R F</F> <I>I</I>'),
    ],
)
def test_markup_stays_unless_asked(markup_rewriter, kind, text, expected, expected_everywhere):
    head = (BARE_HEAD + DIALOGUE_FIELDS) if kind == "ass" else "1\n00:00:01,000 --> 00:00:02,000\n"
    data = (head + text + "\n").encode()
    assert markup_rewriter.rewrite_subtitle(data, kind).data == (head + expected + "\n").encode()
    everywhere = markup_rewriter.rewrite_subtitle(data, kind, rewrite_markup=True)
    assert everywhere.data == (head + expected_everywhere + "\n").encode()
    assert markup_rewriter.rewrite(text, markup=kind) == expected
    assert markup_rewriter.rewrite(text) == markup_rewriter.rewrite(text, markup=None) == expected_everywhere
    assert markup_rewriter.rewrite_many([text, "n"], markup=kind) == [expected, "m"]


@pytest.mark.parametrize(
    "text,markup,expected",
    [
        ("n<i>n</i>{\\an8}n", "srt", [("n", 3)]),
        ("{\\pos(1,2)}pos\\n", "ass", [("pos", 1)]),
        ("{\\pos(1,2)}pos\\n", None, [("n", 1), ("pos", 2)]),
        ("<i>", "srt", []),
    ],
)
def test_changes_count_only_text_outside_markup(markup_rewriter, text, markup, expected):
    assert markup_rewriter.changes(text, markup=markup) == expected


def test_unclosed_markup_is_text(markup_rewriter):
    assert markup_rewriter.rewrite("{n <i", markup="ass") == "{m <I"
    assert markup_rewriter.rewrite("a < b {n", markup="srt") == "a < b {m"


# ---------------------------------------------------------------------- errors


@pytest.mark.parametrize(
    "args,kwargs,error,message",
    [
        ((b"", "webvtt"), {}, ValueError, "unknown subtitle kind 'webvtt' (known: 'srt', 'ass', 'vtt')"),
        (("text", "srt"), {}, TypeError, "rewrite_subtitle() argument 'data' must be a bytes-like object, not str"),
        ((b"", b"srt"), {}, TypeError, "rewrite_subtitle() argument 'kind' must be str, not bytes"),
        ((b"",), {}, TypeError, "rewrite_subtitle() takes at least 2 positional arguments (1 given)"),
        (
            (b"1\n00:00:01,000 --> 00:00:02,000\nab\xe9\n", "srt"),
            {},
            ValueError,
            "subtitle data is not valid UTF-8: line 3, byte offset 34 (decode other encodings first)",
        ),
        ((b"\xff\xfe\x00\xd8", "srt"), {}, ValueError, "Subtitle file is not valid UTF-16: subtitle data"),
    ],
)
def test_bad_input_is_refused_clearly(rewriter, args, kwargs, error, message):
    with pytest.raises(error) as info:
        rewriter.rewrite_subtitle(*args, **kwargs)
    assert str(info.value).startswith(message)


def test_messages_name_the_data_when_told(rewriter):
    bad = b"1\n00:00:01,000 --> 00:00:02,000\n\xe9\n"
    with pytest.raises(ValueError, match=r"^ep01\.srt is not valid UTF-8: line 3, byte offset 32 "):
        rewriter.rewrite_subtitle(bad, "srt", name="ep01.srt")
    with pytest.raises(ValueError, match=r"^ep01\.srt is not valid UTF-8"):
        read_cues(bad, "srt", "ep01.srt")
    with pytest.raises(TypeError, match="'name' must be str or None, not bytes"):
        rewriter.rewrite_subtitle(bad, "srt", name=b"ep01.srt")


def test_bad_markup_is_refused(rewriter):
    with pytest.raises(ValueError, match=r"unknown markup 'html' \(known: 'srt', 'ass', 'vtt'\)"):
        rewriter.rewrite("x", markup="html")
    with pytest.raises(TypeError, match="markup"):
        rewriter.changes("x", markup=1)
    with pytest.raises(TypeError, match="rewrite_many\\(\\) takes at most 2 positional arguments \\(3 given\\)"):
        rewriter.rewrite_many([], None, None)


def test_rewritten_text_that_is_not_utf8_names_the_cue():
    with pytest.raises(ValueError, match=r"subtitle data, cue 2 \(number 7, line 6\)"):
        Rewriter.from_mapping({"\\xa9": ""}).rewrite_subtitle(
            "7\n00:00:01,000 --> 00:00:02,000\nx\n\n7\n00:00:03,000 --> 00:00:04,000\né\n".encode(), "srt"
        )


# ----------------------------------------------------------------- the rest


def test_bytes_like_inputs_and_pickling(rewriter):
    data = b"1\n00:00:01,000 --> 00:00:02,000\ncolour\n"
    restored = pickle.loads(pickle.dumps(rewriter))
    for same in (data, bytearray(data), memoryview(data)):
        assert restored.rewrite_subtitle(same, "srt") == rewriter.rewrite_subtitle(data, "srt")


def test_read_cues_gives_the_engines_cues():
    data = (
        "\ufeff1\r\n00:00:01,000 --> 00:00:02,000\r\nHi\r\nthere\r\n\r\n5\r\n00:00:03,000 --> x\r\n<i>Yo</i>".encode()
    )
    assert read_cues(data, "srt") == [(1, "1", 1000, 2000, 2, "Hi\nthere"), (2, "5", 3000, -1, 7, "<i>Yo</i>")]
    assert all(isinstance(cue, TrackCue) for cue in read_cues(data, "srt"))
    script = (HEAD + DIALOGUE_FIELDS + "{\\i1}a, b\\Nc\n").encode("utf-16")
    assert [(cue.number, cue.text) for cue in read_cues(script, "ass")] == [("1", "{\\i1}a, b\\Nc")]
    with pytest.raises(ValueError, match="unknown subtitle kind"):
        read_cues(b"", "webvtt")


# ------------------------------------------- against the ASS file mode


@settings(max_examples=60, deadline=None)
@given(ass_scripts(line_ends=("\n", "\r\n")))
def test_ass_results_are_the_overwrite_modes_on_scripts_it_keeps(tmp_path_factory, data):
    """The ASS overwrite mode keeps a script's layout too: with the markup
    rewritten as well and a final line end (which that mode adds), both give
    the same bytes."""
    if not data.endswith(b"\n"):
        data += b"\n"
    words = tmp_path_factory.mktemp("words") / "words.json"
    words.write_text('{"colour": "color", "i1": "b1", "n": "m"}')
    name, expected = engine_result(tmp_path_factory.mktemp("ass"), "overwrite", "ep.ass", data, words)
    assert name == "[Vernified] ep.ass"
    result = Rewriter(words).rewrite_subtitle(data, "ass", rewrite_markup=True)
    assert result.data == expected


def test_threads_share_one_rewriter(rewriter):
    files = [
        b"%d\n00:00:01,000 --> 00:00:02,000\nTanaka-san %d, colour\n" % (k, k) + b"x" * (k * 997 % 5000)
        for k in range(40)
    ]
    expected = [rewriter.rewrite_subtitle(data, "srt") for data in files]
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        assert list(pool.map(lambda data: rewriter.rewrite_subtitle(data, "srt"), files * 3)) == expected * 3
