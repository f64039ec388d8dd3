"""Markup in context: keys see a cue text with its markup taken out, so "^",
"$", "\\b", lookaheads and "." see the text beside a tag; a match is
replaced only when it lies between markup, and markup stays where it was.
The same through Rewriter.rewrite(markup=), rewrite_subtitle and vernify, for
SubRip, ASS and WebVTT; --rewrite-markup keeps the whole-text reach."""

import json
import pathlib
import re

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from ass_scripts import BARE_HEAD, DIALOGUE_FIELDS
from c_vernifier import Rewriter
from conftest import vernify

EXAMPLE_WORDS = pathlib.Path(__file__).resolve().parent.parent / "examples" / "words.json"

HEADS = {
    "srt": "1\n00:00:01,000 --> 00:00:02,000\n",
    "ass": BARE_HEAD + DIALOGUE_FIELDS,
    "vtt": "WEBVTT\n\n00:01.000 --> 00:02.000\n",
}
NAMES = {"srt": "ep.srt", "ass": "ep.ass", "vtt": "ep.vtt"}

# (kind, key, text, expected); the value is always "X".
CONTEXT_CASES = [
    ("srt", "^sensei", "Hello <i>sensei</i>", "Hello <i>sensei</i>"),
    ("ass", "^sensei", "Hello {\\i1}sensei{\\i0}", "Hello {\\i1}sensei{\\i0}"),
    ("vtt", "^sensei", "Hello <i>sensei</i>", "Hello <i>sensei</i>"),
    ("srt", "^hello", "<i>Hello</i> sensei", "<i>X</i> sensei"),
    ("srt", "hello$", "<i>Hello</i> sensei", "<i>Hello</i> sensei"),
    ("ass", "hello$", "{\\i1}Hello{\\i0} sensei", "{\\i1}Hello{\\i0} sensei"),
    ("vtt", "hello$", "<c.x>Hello</c> sensei", "<c.x>Hello</c> sensei"),
    ("vtt", "sensei$", "Hello <c.x>sensei</c>", "Hello <c.x>X</c>"),
    ("srt", "\\bkun\\b", "Tanaka-<i>kun</i>s", "Tanaka-<i>kun</i>s"),
    ("ass", "\\bkun\\b", "Tanaka-{\\i1}kun{\\i0}s", "Tanaka-{\\i1}kun{\\i0}s"),
    ("vtt", "\\bkun\\b", "Tanaka-<c.x>kun</c>s", "Tanaka-<c.x>kun</c>s"),
    ("srt", "\\bkun\\b", "Tanaka-<i>kun</i>!", "Tanaka-<i>X</i>!"),
    ("srt", "sensei(?=!)", "<i>sensei</i>! sensei?", "<i>X</i>! sensei?"),
    ("ass", "sensei(?=!)", "{\\i1}sensei{\\i0}! sensei?", "{\\i1}X{\\i0}! sensei?"),
    ("vtt", "sensei(?=!)", "<i>sensei</i>! sensei?", "<i>X</i>! sensei?"),
    ("srt", "sensei(?!!)", "<i>sensei</i>! sensei?", "<i>sensei</i>! X?"),
    # A match that would cover or split markup is not replaced.
    ("srt", "hello sensei", "Hello <i>sensei</i>", "Hello <i>sensei</i>"),
    ("ass", "hello sensei", "Hello {\\i1}sensei", "Hello {\\i1}sensei"),
    ("vtt", "hello sensei", "Hello <b>sensei</b> hello sensei", "Hello <b>sensei</b> X"),
    ("srt", "a.c", "a<b>b</b>c abc", "a<b>b</b>c X"),
    # ASS line breaks read as line breaks; WebVTT references as their character.
    ("ass", "\\bworld", "Hello\\Nworld", "Hello\\NX"),
    ("ass", "hello\\sworld", "Hello\\Nworld", "Hello\\Nworld"),
    ("vtt", "\\btom\\b", "Tom&amp;Jerry", "X&amp;Jerry"),
    ("vtt", "tom&jerry", "Tom&amp;Jerry", "Tom&amp;Jerry"),
]


def _ids(cases):
    return [f"{kind}:{key}:{text}" for kind, key, text, _ in cases]


@pytest.mark.parametrize("kind,key,text,expected", CONTEXT_CASES, ids=_ids(CONTEXT_CASES))
def test_keys_see_the_text_beside_markup(kind, key, text, expected):
    rewriter = Rewriter.from_mapping({key: "X"})
    assert rewriter.rewrite(text, markup=kind) == expected
    assert rewriter.rewrite_many([text], markup=kind) == [expected]
    head = HEADS[kind]
    result = rewriter.rewrite_subtitle((head + text + "\n").encode(), kind)
    assert result.data == (head + expected + "\n").encode()


def subtitle(kind, texts):
    """A file of `kind` with one cue per text."""
    if kind == "ass":
        return "".join([BARE_HEAD] + [DIALOGUE_FIELDS + text + "\n" for text in texts])
    blocks = [f"00:00:0{k},000 --> 00:00:0{k},500\n{text}\n" for k, text in enumerate(texts, 1)]
    if kind == "srt":
        return "\n".join(f"{k}\n{block}" for k, block in enumerate(blocks, 1))
    return "WEBVTT\n\n" + "\n".join(block.replace(",", ".") for block in blocks)


TOOL_WORDS = {"^alpha": "X", "beta$": "X", "\\bgamma\\b": "X", "delta(?=!)": "X", "one two": "X"}
TOOL_CUES = {
    "srt": [
        ("Hello <i>alpha</i>", "Hello <i>alpha</i>"),
        ("<i>beta</i> there", "<i>beta</i> there"),
        ("Tanaka-<i>gamma</i>s", "Tanaka-<i>gamma</i>s"),
        ("<i>delta</i>! delta?", "<i>X</i>! delta?"),
        ("<i>alpha</i> gamma <b>beta</b>", "<i>X</i> X <b>X</b>"),
        ("one <i>two</i>", "one <i>two</i>"),
    ],
    "ass": [
        ("Hello {\\i1}alpha", "Hello {\\i1}alpha"),
        ("{\\i1}beta{\\i0} there", "{\\i1}beta{\\i0} there"),
        ("Tanaka-{\\i1}gamma{\\i0}s", "Tanaka-{\\i1}gamma{\\i0}s"),
        ("{\\i1}delta{\\i0}! delta?", "{\\i1}X{\\i0}! delta?"),
        ("{\\an8}alpha\\Ngamma {\\b1}beta", "{\\an8}X\\NX {\\b1}X"),
        ("one {\\b1}two", "one {\\b1}two"),
    ],
    "vtt": [
        ("Hello <c.x>alpha</c>", "Hello <c.x>alpha</c>"),
        ("<i>beta</i> there", "<i>beta</i> there"),
        ("Tanaka-<c.x>gamma</c>s", "Tanaka-<c.x>gamma</c>s"),
        ("<v Kei>delta</v>! delta?", "<v Kei>X</v>! delta?"),
        ("<i>alpha</i> gamma <b>beta</b>", "<i>X</i> X <b>X</b>"),
        ("one <i>two</i>", "one <i>two</i>"),
    ],
}


@pytest.mark.parametrize("kind", ["srt", "ass", "vtt"])
def test_vernify_rewrites_in_context(tmp_path, kind):
    before = [text for text, _ in TOOL_CUES[kind]]
    after = [text for _, text in TOOL_CUES[kind]]
    (tmp_path / "w.json").write_text(json.dumps(TOOL_WORDS))
    (tmp_path / NAMES[kind]).write_bytes(subtitle(kind, before).encode())
    proc = vernify("overwrite", "w.json", NAMES[kind], cwd=tmp_path)
    assert (proc.returncode, proc.stderr) == (0, ""), proc.stdout
    assert (tmp_path / f"[Vernified] {NAMES[kind]}").read_bytes() == subtitle(kind, after).encode()


@pytest.mark.parametrize(
    "kind,text,expected",
    [
        ("srt", "one <i>two</i>", "Xtwo</i>"),
        ("ass", "one {\\b1}two", "Xtwo"),
        ("vtt", "one <i>two</i>", "Xtwo</i>"),
    ],
)
def test_rewrite_markup_keeps_the_whole_text_reach(tmp_path, kind, text, expected):
    words = {"one <i>": "X", "one \\{\\\\b1\\}": "X"}
    rewriter = Rewriter.from_mapping(words)
    data = subtitle(kind, [text]).encode()
    assert rewriter.rewrite_subtitle(data, kind).data == data
    assert rewriter.rewrite_subtitle(data, kind, rewrite_markup=True).data == subtitle(kind, [expected]).encode()
    (tmp_path / "w.json").write_text(json.dumps(words))
    (tmp_path / NAMES[kind]).write_bytes(data)
    proc = vernify("overwrite", "w.json", NAMES[kind], "--rewrite-markup", cwd=tmp_path)
    assert (proc.returncode, proc.stderr) == (0, ""), proc.stdout
    assert (tmp_path / f"[Vernified] {NAMES[kind]}").read_bytes() == subtitle(kind, [expected]).encode()


@pytest.mark.parametrize(
    "text,expected",
    [
        ("You <b>baka</b>, ask <i>sensei</i>.", "You <b>idiot</b>, ask <i>the teacher</i>."),
        ("<i>Baka</i>, ask <b>sensei</b>!", "<i>Idiot</i>, ask <b>the teacher</b>!"),
        ("<i>Onii-chan</i>, baka.", "<i>Big brother</i>, idiot."),
    ],
)
def test_example_words_capitalise_only_the_start_of_a_text(text, expected):
    rewriter = Rewriter(str(EXAMPLE_WORDS))
    assert rewriter.rewrite(text, markup="srt") == expected
    assert rewriter.rewrite(as_ass(text), markup="ass") == as_ass(expected)


def as_ass(text):
    """`text` with its SubRip italics and bold as ASS override blocks."""
    for tag, block in [("<i>", "{\\i1}"), ("</i>", "{\\i0}"), ("<b>", "{\\b1}"), ("</b>", "{\\b0}")]:
        text = text.replace(tag, block)
    return text


@pytest.mark.parametrize(
    "text,expected",
    [
        ("&foo; foo &amp; foo", "&X; X &amp; X"),
        ("Q&A; &Amp; &amp", "Q&A; &X; &X"),
        ("&eacute; &hellip; &#102;oo", "&eacute; &hellip; &#102;oo"),
    ],
)
def test_only_html_character_references_are_vtt_markup(text, expected):
    rewriter = Rewriter.from_mapping({"foo": "X", "amp": "X"})
    assert rewriter.rewrite(text, markup="vtt") == expected
    head = HEADS["vtt"]
    assert rewriter.rewrite_subtitle((head + text + "\n").encode(), "vtt").data == (head + expected + "\n").encode()


def test_counts_are_of_replaced_matches_only():
    rewriter = Rewriter.from_mapping({"\\bkun\\b": "", "o": "0"})
    assert rewriter.changes("Tanaka-<i>kun</i>s, Tanaka-<i>kun</i>!", markup="srt") == [("\\bkun\\b", 1)]
    assert rewriter.changes("o<i>o</i>{\\an8}o", markup="srt") == [("o", 3)]
    assert rewriter.changes("<i>kun</i>s", markup="srt") == []


# --------------------------------------------------------------------- model

TAGS = ["<i>", "</i>", "{\\an8}", "<b>"]
KEYS = ["ab", "^a", "b$", "\\ba", "a\\b", "a(?= )", "a.b", "b a", "\\bab\\b", "[ab]+"]


def model(pieces, words):
    """The rule in context, written plainly: the plain text, a markup spot at
    each tag, keys applied in turn, a match replaced only with no spot strictly
    inside it. None of KEYS matches empty, so a spot at a match's end goes after
    the replacement."""
    plain = ""
    spots = []  # [position, markup]
    for kind, piece in pieces:
        if kind == "text":
            plain += piece
        elif spots and spots[-1][0] == len(plain):
            spots[-1][1] += piece
        else:
            spots.append([len(plain), piece])
    if plain:
        for key, value in words:
            out, copied, moves = [], 0, []
            for match in re.finditer(key, plain, re.IGNORECASE):
                begin, end = match.span()
                if any(begin < position < end for position, _ in spots):
                    continue
                out += [plain[copied:begin], value]
                moves.append((end, len(value) - (end - begin)))
                copied = end
            plain = "".join(out) + plain[copied:]
            for spot in spots:
                spot[0] += sum(delta for end, delta in moves if end <= spot[0])
    result, copied = "", 0
    for position, markup in spots:
        result += plain[copied:position] + markup
        copied = position
    return result + plain[copied:]


pieces_strategy = st.lists(
    st.one_of(
        st.tuples(st.just("text"), st.text(alphabet="ab -", min_size=1, max_size=6)),
        st.tuples(st.just("tag"), st.sampled_from(TAGS)),
    ),
    max_size=8,
)
words_strategy = st.lists(
    st.tuples(st.sampled_from(KEYS), st.sampled_from(["", "X", "YY", "a"])),
    min_size=1,
    max_size=3,
    unique_by=lambda w: w[0],
)


@settings(max_examples=400, deadline=None)
@given(pieces=pieces_strategy, words=words_strategy)
def test_rule_in_context_agrees_with_the_model(pieces, words):
    text = "".join(piece for _, piece in pieces)
    rewriter = Rewriter.from_mapping(dict(words), order="file")
    assert rewriter.rewrite(text, markup="srt") == model(pieces, words)
