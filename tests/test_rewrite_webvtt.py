"""WebVTT files rewritten in memory: only cue texts change (the header,
comment, style and region blocks, identifiers, timings, settings, line ends
and the byte order mark stay byte for byte), markup and character references
stay, a cue without text is left alone, and what cannot be read is a
ValueError naming the line."""

import pytest
from hypothesis import given, settings

from c_vernifier import Rewriter
from c_vernifier._rewriter import read_cues
from vtt_shapes import vtt_files

WORDS = {"-san": "", "sensei": "teacher", "colour": "color"}
# Words found in the generated files only outside cue texts or inside markup.
UNMATCHED = {"zzz": "y", "yellow": "x", "amp": "x", "nbsp": "x", "lang": "x", "WEBVTT": "x", "-->": "x", "Kind": "x"}

# Every block kind, each holding words of WORDS outside the cue texts.
BLOCKS = (
    b"WEBVTT - Sensei-san\n"
    b"Kind: captions\n\n"
    b"NOTE colour\nsensei\n\n"
    b"STYLE\n::cue(.colour) { color: red; }\n\n"
    b"REGION\nid:sensei\nwidth:40%\n\n"
    b"sensei-san\n00:01.000 --> 00:00:02.500 region:sensei align:start\n"
    b"<v Sensei-san>Sensei-san?</v>\n<c.colour>colour</c> &amp; <00:00:02.000>colour\n\n"
    b"00:03.000 --> 00:04.000\n\n"
    b"NOTE sensei\n\n"
    b"00:05.000 --> 00:06.000\nTanaka-san"
)
BLOCKS_REWRITTEN = (
    BLOCKS.replace(b">Sensei-san?<", b">teacher?<")
    .replace(b">colour</c>", b">color</c>")
    .replace(b"> colour", b"> color")
    .replace(b">colour\n", b">color\n")
    .replace(b"Tanaka-san", b"Tanaka")
)


@pytest.fixture(scope="module")
def rewriter():
    return Rewriter.from_mapping(WORDS, order="bytes")


@pytest.mark.parametrize(
    "data,expected",
    [
        pytest.param(BLOCKS, BLOCKS_REWRITTEN, id="every-block-kind"),
        pytest.param(
            BLOCKS.replace(b"\n", b"\r\n"), BLOCKS_REWRITTEN.replace(b"\n", b"\r\n"), id="crlf-and-no-final-line-end"
        ),
        pytest.param(
            b"\xef\xbb\xbf" + BLOCKS.replace(b"\n", b"\r") + b"\r",
            b"\xef\xbb\xbf" + BLOCKS_REWRITTEN.replace(b"\n", b"\r") + b"\r",
            id="bom-and-cr",
        ),
        pytest.param(BLOCKS.decode().encode("utf-16"), BLOCKS_REWRITTEN.decode().encode("utf-16"), id="utf-16"),
        pytest.param(
            b"WEBVTT\n\n1\n00:01.000 --> 00:02.000\ncolour\r\nsensei\rx\n",
            b"WEBVTT\n\n1\n00:01.000 --> 00:02.000\ncolor\r\nteacher\rx\n",
            id="mixed-line-ends-inside-a-cue",
        ),
    ],
)
def test_only_cue_texts_change(rewriter, data, expected):
    assert rewriter.rewrite_subtitle(data, "vtt").data == expected


def test_result_lists_every_cue_and_read_cues_agrees(rewriter):
    result = rewriter.rewrite_subtitle(BLOCKS, "vtt")
    assert [(cue.position, cue.number, cue.start_ms, cue.end_ms, cue.after) for cue in result.cues] == [
        (1, "sensei-san", 1000, 2500, "<v Sensei-san>teacher?</v>\n<c.colour>color</c> &amp; <00:00:02.000>color"),
        (2, "", 3000, 4000, ""),
        (3, "", 5000, 6000, "Tanaka"),
    ]
    assert result.key_counts == (("-san", 2), ("colour", 2), ("sensei", 1))
    assert result.notes == ()
    assert [(cue.number, cue.line, cue.text) for cue in read_cues(BLOCKS, "vtt")] == [
        (cue.number, line, cue.before) for cue, line in zip(result.cues, (15, 19, 23))
    ]


def test_a_cue_without_text_is_given_none():
    data = b"WEBVTT\n\n00:01.000 --> 00:02.000\n\n00:03.000 --> 00:04.000\na\n\n00:05.000 --> 00:06.000"
    result = Rewriter.from_mapping({"^": "<i>", "$": "</i>"}).rewrite_subtitle(data, "vtt")
    assert result.data == data.replace(b"\na\n", b"\n<i>a</i>\n")
    assert [cue.after for cue in result.cues] == ["", "<i>a</i>", ""]


def test_reader_notes_come_back(rewriter):
    data = b"00:01.000 --> 00:02.000\ncolour\n\nHEADING colour\nno cue here\n\n00:03.000 --> 00:04.000\nx"
    result = rewriter.rewrite_subtitle(data, "vtt")
    assert result.data == data.replace(b"\ncolour\n", b"\ncolor\n")
    assert result.notes == ("line 1: no WEBVTT header", "line 4: skipped a block that is no cue")


@pytest.mark.parametrize(
    "words,note",
    [
        pytest.param({"a": "a\n\nb"}, True, id="empty-line"),
        pytest.param({"a": "a --> b"}, True, id="arrow"),
        pytest.param({"a": "a\n \nb"}, False, id="line-of-blanks-is-text"),
    ],
)
def test_a_rewrite_that_would_end_the_cue_is_noted(words, note):
    result = Rewriter.from_mapping(words).rewrite_subtitle(b"WEBVTT\n\n7\n00:01.000 --> 00:02.000\na\n", "vtt")
    expected = 'cue 1 (number 7, line 4): not rewritten: key "a" puts an empty line or "-->" in it, where a reader ends the cue'
    assert result.notes == ((expected,) if note else ())
    assert (result.cues[0].after == "a") == note


@pytest.mark.parametrize(
    "data,message",
    [
        pytest.param(b"Hello\n\nthere\n", "line 1: no WEBVTT header and no cue", id="not-webvtt"),
    ],
)
def test_unreadable_files_name_the_data_and_the_line(rewriter, data, message):
    with pytest.raises(ValueError, match="^subtitle data: " + message):
        rewriter.rewrite_subtitle(data, "vtt")
    with pytest.raises(ValueError, match="^ep01.vtt: " + message):
        rewriter.rewrite_subtitle(data, "vtt", name="ep01.vtt")
    with pytest.raises(ValueError, match="^ep01.vtt: " + message):
        read_cues(data, "vtt", "ep01.vtt")


# ---------------------------------------------------------------------- markup

VTT_MARKUP_WORDS = {"v": "V", "c": "C", "i": "I", "amp": "AMP", "lang": "L", "en": "EN", "rt": "RT", "nbsp": "N"}


@pytest.mark.parametrize(
    "text,expected",
    [
        ("<v Bob>v</v>", "<v Bob>V</v>"),
        ("<c.yellow>c</c> <i>i</i>", "<c.yellow>C</c> <i>I</i>"),
        ("<lang en>lang en</lang>", "<lang en>L EN</lang>"),
        ("<ruby>rt<rt>rt</rt></ruby>", "<ruby>RT<rt>RT</rt></ruby>"),
        ("i <00:00:01.000>i <01.000> c", "I <00:00:01.000>I <01.000> C"),
        ("amp &amp; &nbsp;nbsp &#38; &#x26;", "AMP &amp; &nbsp;N &#38; &#x26;"),
        ("& amp &ampx c", "& AMP &AMPx C"),
        ("<i unclosed c", "<i unclosed c"),
    ],
)
def test_vtt_markup_stays(text, expected):
    rewriter = Rewriter.from_mapping(VTT_MARKUP_WORDS, order="bytes")
    assert rewriter.rewrite(text, markup="vtt") == expected
    assert rewriter.rewrite_many([text, "c"], markup="vtt") == [expected, "C"]
    data = b"WEBVTT\n\n00:01.000 --> 00:02.000\n"
    assert rewriter.rewrite_subtitle(data + text.encode(), "vtt").data == data + expected.encode()
    everywhere = rewriter.rewrite_subtitle(data + text.encode(), "vtt", rewrite_markup=True)
    assert everywhere.data == data + rewriter.rewrite(text).encode()


def test_changes_count_only_text_outside_vtt_markup():
    rewriter = Rewriter.from_mapping(VTT_MARKUP_WORDS, order="bytes")
    assert rewriter.changes("<i>i</i> &amp; amp", markup="vtt") == [("amp", 1), ("i", 1)]


# ------------------------------------------------------------- generated files


@settings(max_examples=150, deadline=None)
@given(vtt_files())
def test_generated_files_keep_every_byte_but_the_words(rewriter, generated):
    data, cues = generated
    assert rewriter.rewrite_subtitle(data, "vtt").data == data.replace(b"colour", b"color")
    unmatched = Rewriter.from_mapping(UNMATCHED).rewrite_subtitle(data, "vtt")
    assert unmatched.data == data and unmatched.key_counts == ()
    assert [(cue.number.encode(), cue.start_ms, cue.end_ms) for cue in unmatched.cues] == [
        (identifier, start, end) for identifier, start, end, _ in cues
    ]
