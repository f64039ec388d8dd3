"""The replacement word file and the replacement rule, seen through the
rewriting modes: what a words file does to a cue text, and how a bad words
file is reported by each mode."""

import json
import pathlib

import pytest

import ass_scripts
from c_vernifier import cue_rewrite
from conftest import run_python, write_words

ASS_HEAD = ass_scripts.HEAD
DIALOGUE_FIELDS = ass_scripts.DIALOGUE_FIELDS
SRT_TIMES = "00:00:01,000 --> 00:00:02,000"


def srt_with(text):
    pathlib.Path("cue.srt").write_text(f"1\n{SRT_TIMES}\n{text}", encoding="utf-8")
    return "cue.srt"


def ass_with(text):
    pathlib.Path("cue.ass").write_text(ASS_HEAD + DIALOGUE_FIELDS + text + "\n", encoding="utf-8")
    return "cue.ass"


def read(name):
    return pathlib.Path(name).read_bytes().decode("utf-8")


# Each mode as: (make the subtitle file for one cue text, rewrite, read the
# rewritten text back out of the result).
MODES = {
    "overwrite-srt": (srt_with, cue_rewrite.overwrite_subs, lambda name: read(name).removeprefix(f"1\n{SRT_TIMES}\n")),
    "modify-srt": (srt_with, cue_rewrite.cue_rewrite_py, lambda name: json.loads(read(name))["1"]),
    "overwrite-ass": (
        ass_with,
        cue_rewrite.overwrite_subs,
        lambda name: read(name).removeprefix(ASS_HEAD + DIALOGUE_FIELDS).removesuffix("\n"),
    ),
    "modify-ass": (ass_with, cue_rewrite.cue_rewrite_py, lambda name: json.loads(read(name))["1"]),
}


def rewrite(text, words, mode="modify-srt"):
    make, call, extract = MODES[mode]
    name = call(make(text), write_words(words))
    assert name
    return extract(name)


RULE_CASES = [
    # chaining: each entry works on the output of every entry before it
    pytest.param({"a": "b", "b": "c"}, "a", "c", id="chain"),
    pytest.param({"b": "c", "a": "b"}, "a", "c", id="chain-independent-of-member-order"),
    pytest.param({"a": "b", "b": "a"}, "ab", "aa", id="no-swap"),
    # "B" (0x42) sorts before "b" and, matching without case, takes every b
    pytest.param({"b": "x", "B": "y"}, "ab", "ay", id="upper-key-first"),
    pytest.param({"ab": "1", "abc": "2"}, "abc", "1c", id="prefix-key-first"),
    pytest.param({"colour": "color"}, "COLOUR Colour", "color color", id="case-ignored-replacement-as-written"),
    pytest.param({"cat": "dog"}, "concatenate", "condogenate", id="matches-inside-words"),
    pytest.param({r"\bcat\b": "dog"}, "cat concatenate", "dog concatenate", id="key-brings-its-boundaries"),
    pytest.param({"c.t": "_"}, "cat c t cot", "_ _ _", id="full-stop-any-byte"),
    pytest.param({"^the": "A"}, "the theme", "A theme", id="anchor"),
    pytest.param({"(col)our": "$1or"}, "colour", "color", id="group"),
    pytest.param({"hi": "$&!"}, "hi there", "hi! there", id="whole-match"),
    pytest.param({"5": "$$5"}, "5", "$5", id="dollar-dollar"),
    pytest.param({"price": "$5 off"}, "price", " off", id="missing-group-is-empty"),
    pytest.param({"b": "[$`|$']"}, "abc", "a[a|c]c", id="prefix-and-suffix"),
    pytest.param({"x": "$"}, "x", "$", id="lone-dollar-copied"),
    pytest.param({"": "-"}, "ab", "-a-b-", id="empty-key"),
    pytest.param({"é": "e"}, "É é", "É e", id="non-ascii-is-case-sensitive"),
    pytest.param({"colour": "couleur ☺"}, "the colour", "the couleur ☺", id="non-ascii-value"),
    pytest.param('{"\\u00e9t\\u00e9": "summer"}', "été", "summer", id="json-escapes-become-utf8"),
    pytest.param('{"a": "1", "a": "2"}', "a", "2", id="duplicate-member-last-wins"),
    pytest.param({"um ": None}, "um well um yes", "well yes", id="null-deletes"),
    pytest.param({"n": 12, "t": True, "f": False}, "n t f", "12 true false", id="number-and-bool-as-text"),
    pytest.param({"x": -3}, "x", "-3", id="negative-number"),
    pytest.param("null", "Keep ME", "Keep ME", id="top-level-null"),
    pytest.param("{}", "Keep ME", "Keep ME", id="empty-object"),
    pytest.param({"z": "y"}, "", "", id="empty-text"),
]


NUMBER_CASES = [
    # (JSON text of a value, the text it inserts): reals by "%.17g", so that
    # one written as 2.0 or 1e2 inserts 2 or 100
    pytest.param("2.0", "2", id="integral-real"),
    pytest.param("1e2", "100", id="exponent"),
    pytest.param("1E2", "100", id="capital-exponent"),
    pytest.param("-0.0", "-0", id="negative-zero"),
    pytest.param("0.1", "0.10000000000000001", id="seventeen-digits"),
    pytest.param("1.5", "1.5", id="short-fraction"),
    pytest.param("2.5e-5", "2.5000000000000001e-05", id="small"),
    pytest.param("1e21", "1e+21", id="large"),
    pytest.param("123456789012345678901234567890", "1.2345678901234568e+29", id="integer-beyond-64-bits"),
    pytest.param("18446744073709551615", "18446744073709551615", id="largest-unsigned"),
    pytest.param("-9223372036854775808", "-9223372036854775808", id="smallest-signed"),
    pytest.param("12", "12", id="integer"),
]


@pytest.mark.parametrize("mode", MODES)
@pytest.mark.parametrize("value,expected", NUMBER_CASES)
def test_numbers_insert_their_text(workdir, mode, value, expected):
    assert rewrite("<n>", '{"n": ' + value + "}", mode) == f"<{expected}>"


@pytest.mark.parametrize("words,text,expected", RULE_CASES)
def test_replacement_rule(workdir, words, text, expected):
    assert rewrite(text, words) == expected


@pytest.mark.parametrize("mode", MODES)
def test_every_mode_applies_the_whole_map_in_key_order(workdir, mode):
    # B→y, then a→b, then b→x: "ab" → "ay" → "by" → "xy"; "$&" keeps the match
    words = {"b": "x", "a": "b", "B": "y", "(q)": "<$1$&>"}
    assert rewrite("ab q, Q", words, mode) == "xy <qq>, <QQ>"


@pytest.mark.parametrize("mode", MODES)
def test_words_file_is_read_anew_on_every_call(workdir, mode):
    assert rewrite("colour", {"colour": "color"}, mode) == "color"
    assert rewrite("colour", {"colour": "hue"}, mode) == "hue"


# ------------------------------------------------------------------ failures

MISSING = "Failed to open replacement words file"
BAD_WORDS = [
    # (words file text or None for no file, a fragment of the reported text)
    pytest.param(None, MISSING, id="missing"),
    pytest.param("", "Syntax error", id="empty-file"),
    pytest.param("{", "Missing '}'", id="unclosed"),
    pytest.param("[1]", "objectValue", id="array"),
    pytest.param('"colour"', "objectValue", id="string"),
    pytest.param("3", "objectValue", id="number"),
    pytest.param('{"a": ["b"]}', "not convertible to string", id="array-value"),
    pytest.param('{"a": {"b": "c"}}', "not convertible to string", id="object-value"),
]
BAD_KEYS = [
    pytest.param({"(": "x"}, id="open-parenthesis"),
    pytest.param({"[a": "x"}, id="open-bracket"),
    pytest.param({"a": "b", "a{2": "x"}, id="unclosed-brace"),
    pytest.param({"\\": "x"}, id="trailing-backslash"),
]


def words_file_as(content):
    if content is None:
        return "missing.json"
    pathlib.Path("words.json").write_text(content)
    return "words.json"


def invalid_key_message(words):
    """std::regex's own text for the key, as another mode reports it."""
    srt_with("some text")
    with pytest.raises(RuntimeError) as info:
        cue_rewrite.overwrite_subs("cue.srt", write_words(words))
    return str(info.value)


RAISING_MODES = ["overwrite-srt", "modify-srt", "overwrite-ass"]


@pytest.mark.parametrize("mode", RAISING_MODES)
@pytest.mark.parametrize("content,fragment", BAD_WORDS)
def test_bad_words_file_raises_runtime_error(workdir, capfd, mode, content, fragment):
    make, call, _ = MODES[mode]
    subfile = make("colour")
    with pytest.raises(RuntimeError) as info:
        call(subfile, words_file_as(content))
    if content is None:
        assert str(info.value) == MISSING
    else:
        assert fragment in str(info.value) and str(info.value) != MISSING
    assert not list(workdir.glob("[[]Vernified]*"))
    assert capfd.readouterr() == ("", "")


@pytest.mark.parametrize("content,fragment", BAD_WORDS)
def test_bad_words_file_is_printed_by_ass_modify(workdir, capfd, content, fragment):
    words = words_file_as(content)
    # The reported text is the one the other modes raise.
    if content is None:
        expected = MISSING
    else:
        with pytest.raises(RuntimeError) as info:
            cue_rewrite.overwrite_subs(srt_with("x"), words)
        expected = str(info.value)
        assert fragment in expected
    capfd.readouterr()
    assert cue_rewrite.cue_rewrite_py(ass_with("colour"), words) == ""
    assert capfd.readouterr() == (expected + "\n", "")
    assert not list(workdir.glob("[[]Vernified]*.json"))


def test_words_path_naming_a_directory_counts_as_missing(workdir):
    (workdir / "words.json").mkdir()
    with pytest.raises(RuntimeError, match=f"^{MISSING}$"):
        cue_rewrite.overwrite_subs(srt_with("colour"), "words.json")


@pytest.mark.parametrize("mode", RAISING_MODES)
@pytest.mark.parametrize("words", BAD_KEYS)
def test_invalid_key_raises_runtime_error(workdir, mode, words):
    expected = invalid_key_message(words)
    assert "regular expression" in expected
    make, call, _ = MODES[mode]
    with pytest.raises(RuntimeError) as info:
        call(make("colour"), write_words(words))
    assert str(info.value) == expected


@pytest.mark.parametrize("words", BAD_KEYS)
def test_invalid_key_is_printed_by_ass_modify(workdir, capfd, words):
    expected = invalid_key_message(words)
    capfd.readouterr()
    assert cue_rewrite.cue_rewrite_py(ass_with("colour"), write_words(words)) == ""
    assert capfd.readouterr() == (expected + "\n", "")


@pytest.mark.parametrize(
    "mode,subfile,content,expected",
    [
        pytest.param(cue_rewrite.overwrite_subs, "empty.srt", "\n\n", b"", id="overwrite-srt"),
        pytest.param(cue_rewrite.cue_rewrite_py, "empty.srt", "", b"null", id="modify-srt"),
        pytest.param(cue_rewrite.overwrite_subs, "empty.ass", ASS_HEAD, ASS_HEAD.encode(), id="overwrite-ass"),
        pytest.param(cue_rewrite.cue_rewrite_py, "empty.ass", ASS_HEAD, b"null", id="modify-ass"),
    ],
)
def test_invalid_key_goes_unnoticed_without_texts(workdir, capfd, mode, subfile, content, expected):
    pathlib.Path(subfile).write_text(content)
    name = mode(subfile, write_words({"(": "x"}))
    assert name
    assert pathlib.Path(name).read_bytes() == expected
    assert capfd.readouterr().err == ""


def test_long_texts_are_rewritten_without_exhausting_the_stack(workdir):
    # The standard matcher recurses once per character a repetition covers;
    # on a default-sized stack such texts crashed the process.
    code = """
        import json
        from c_vernifier import cue_rewrite
        json.dump({"\\\\{[^}]*\\\\}": "", "b.*": "B"}, open("words.json", "w"))
        text = "ab " * 100000
        open("long.srt", "w").write("1\\n00:00:01,000 --> 00:00:02,000\\n" + text + "\\n")
        tag = "{\\\\clip(m 0 0 " + "l 100 200 " * 50000 + ")}"
        open("long.ass", "w").write(
            "[Script Info]\\nScriptType: v4.00+\\n\\n[Events]\\n"
            "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\\n"
            "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,," + tag + "Hi\\n")
        print(cue_rewrite.overwrite_subs("long.srt", "words.json"))
        print(open("[Vernified] long.srt").read().splitlines()[-1])
        print(cue_rewrite.cue_rewrite_py("long.srt", "words.json"))
        print(cue_rewrite.overwrite_subs("long.ass", "words.json"))
        print(open("[Vernified] long.ass").read().splitlines()[-1])
        print(cue_rewrite.cue_rewrite_py("long.ass", "words.json"))
    """
    proc = run_python(code, cwd=workdir)
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.splitlines() == [
        "[Vernified] long.srt",
        "aB",
        "[Vernified] long.json",
        "0",
        "[Vernified] long.ass",
        "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Hi",
        "[Vernified] long.json",
    ]
