"""Which matcher serves each key, and keys that backtrack beyond reason: they
fail within the bounded matcher's limit, naming the key and the text, in
Rewriter and in every file mode, and nothing is written."""

import json
import os
import shutil

import pytest

import ass_scripts
from c_vernifier import Rewriter
from conftest import EXAMPLES, WORDS, run_python, vernify


@pytest.mark.parametrize(
    "mapping,expected",
    [
        ({}, {"plain": 0, "pcre2": 0, "std::regex": 0}),
        (
            {
                "colour": "color",
                r"\bsan\b": "",
                r"(^|\W)baka\b": "$1idiot",
                r"-(san|kun)\b": "",
                r"(a)\1b*+": "",
                "a(?=b?)": "",
            },
            {"plain": 2, "pcre2": 2, "std::regex": 2},
        ),
    ],
)
def test_engines_count_the_keys_each_matcher_serves(mapping, expected):
    rewriter = Rewriter.from_mapping(mapping)
    assert rewriter.engines == expected
    assert list(rewriter.engines) == ["plain", "pcre2", "std::regex"]


@pytest.mark.parametrize(
    "key",
    [r"(a)\1", "a(?=b)", r"^(\w+\s?)*(?=:)", r"\cJ", r"\u0041", r"(\w)\1+"],
)
def test_back_references_lookaheads_and_letter_escapes_are_bounded(key):
    rewriter = Rewriter.from_mapping({key: "x"})
    assert rewriter.engines["pcre2"] == 1
    assert rewriter.unbounded_keys == ()


def test_unbounded_keys_are_named_in_application_order():
    rewriter = Rewriter.from_mapping({"b(?=)": "", "sensei": "", "a**": "", "x(?=y)": ""})
    assert rewriter.unbounded_keys == ("b(?=)", "a**")


# Stacked quantifiers repeat what comes before ("xa+*" is "x(?:a+)*"): the
# key matches "x" alone, so a text without the inner literal is rewritten.
@pytest.mark.parametrize(
    "key,text,expected",
    [
        ("xa+*", "x xa xaa", "Y Y Y"),
        ("xa{1}{0}", "x xa", "Y Ya"),
        ("xa{2}{0,1}", "x xa xaa", "Y Ya Y"),
        ("x(?:ab)+*", "x xab", "Y Y"),
        ("a{2}{0,1}|aa", "b", "YbY"),
    ],
)
def test_stacked_quantifiers_rewrite_texts_without_the_inner_literal(key, text, expected):
    assert Rewriter.from_mapping({key: "Y"}).rewrite(text) == expected


def test_engines_of_the_example_words_file():
    assert Rewriter(WORDS).engines == {"plain": 2, "pcre2": 5, "std::regex": 0}


RUNAWAY = r"(a+)+$"
RUNAWAY_TEXT = "a" * 40 + "b"
RUNAWAY_MESSAGE = (
    f'The regular expression "{RUNAWAY}" reached its match limit on the text "{RUNAWAY_TEXT}" '
    "(41 bytes): it backtracks too much there"
)


@pytest.mark.parametrize("method", ["rewrite", "rewrite_many", "changes"])
def test_runaway_key_in_rewriter_is_a_clear_error(method):
    rewriter = Rewriter.from_mapping({"colour": "color", RUNAWAY: "x"})
    argument = [RUNAWAY_TEXT] if method == "rewrite_many" else RUNAWAY_TEXT
    with pytest.raises(RuntimeError) as raised:
        getattr(rewriter, method)(argument)
    assert str(raised.value) == RUNAWAY_MESSAGE


RUNAWAY_FILES = """
import pathlib
from c_vernifier import cue_rewrite
pathlib.Path("ep.srt").write_text("1\\n00:00:01,000 --> 00:00:02,000\\nfine\\n\\n2\\n00:00:02,000 --> 00:00:03,000\\n{text}\\n")
pathlib.Path("ep.ass").write_text({head!r} + "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{text}\\n")
pathlib.Path("words.json").write_text({words!r})
for function, sub in [("overwrite_subs", "ep.srt"), ("cue_rewrite_py", "ep.srt"), ("overwrite_subs", "ep.ass"),
                      ("cue_rewrite_py", "ep.ass")]:
    try:
        print(repr(getattr(cue_rewrite, function)(sub, "words.json")), flush=True)
    except RuntimeError as error:
        print("RuntimeError:", error, flush=True)
"""


def test_runaway_key_in_the_file_modes_fails_and_writes_nothing(tmp_path):
    code = RUNAWAY_FILES.format(text=RUNAWAY_TEXT, head=ass_scripts.BARE_HEAD, words=json.dumps({RUNAWAY: "x"}))
    proc = run_python(code, cwd=tmp_path)
    assert proc.returncode == 0, proc.stderr
    # The ASS overwrite mode prints where the events' format line starts; the
    # ASS modify mode prints its failure and returns "".
    lines = proc.stdout.splitlines()
    assert len(lines) == 6, lines
    assert lines[0] == lines[1] == lines[3] == f"RuntimeError: {RUNAWAY_MESSAGE}"
    assert lines[4:] == [RUNAWAY_MESSAGE, "''"]
    assert sorted(os.listdir(tmp_path)) == ["ep.ass", "ep.srt", "words.json"]


def test_dry_run_verbose_shows_the_keys_by_matcher(tmp_path):
    shutil.copy(EXAMPLES / "ep01.srt", tmp_path / "ep01.srt")
    proc = vernify("overwrite", WORDS, "ep01.srt", "--dry-run", "-v", cwd=tmp_path)
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.splitlines()[0] == "keys by matcher: 2 plain, 5 pcre2, 0 std::regex"
    quiet = vernify("overwrite", WORDS, "ep01.srt", "--dry-run", cwd=tmp_path)
    assert "keys by matcher" not in quiet.stdout


def test_dry_run_verbose_names_the_keys_without_a_bound(tmp_path):
    shutil.copy(EXAMPLES / "ep01.srt", tmp_path / "ep01.srt")
    (tmp_path / "words.json").write_text(json.dumps({"sensei": "x", "(a|aa)*c(?=)": "y", "bc*+": "z"}))
    proc = vernify("overwrite", "words.json", "ep01.srt", "--dry-run", "-v", cwd=tmp_path)
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.splitlines()[:2] == [
        "keys by matcher: 1 plain, 0 pcre2, 2 std::regex",
        'keys without a bound (std::regex): "(a|aa)*c(?=)", "bc*+"',
    ]
