"""Strict means strict: the tool's and Rewriter's words check refuses comments
and trailing commas (the described functions keep their lenient reading);
--name takes only its fields as they are; --margin refuses what cannot be a
tolerance."""

import json
import pathlib

import pytest

from c_vernifier import Rewriter, WordsError, cue_rewrite
from conftest import tree, vernify, write_words

SUBRIP = "1\n00:00:01,000 --> 00:00:02,000\nOnii-chan!\n"


@pytest.mark.parametrize(
    "content,reason",
    [
        ('{"-chan": "",}', "line 1, column 13: a trailing comma, which JSON does not allow"),
        ('{\n  "-chan": "", // honorific\n  "x": "y"\n}', "line 2, column 16: a comment, which JSON does not allow"),
        ('/* words */ {"-chan": ""}', "line 1, column 1: a comment, which JSON does not allow"),
        ('{"-chan": ""}\n// the end\n', "line 2, column 1: a comment, which JSON does not allow"),
    ],
    ids=["trailing-comma", "line-comment", "block-comment", "comment-after"],
)
def test_comments_and_trailing_commas_are_errors_of_the_strict_check(workdir, content, reason):
    write_words(content, "w.json")
    with pytest.raises(WordsError) as info:
        Rewriter("w.json")
    assert str(info.value) == f"words file w.json: {reason}"
    pathlib.Path("ep01.srt").write_text(SUBRIP, encoding="utf-8")
    before = tree(workdir)
    proc = vernify("overwrite", "w.json", "ep01.srt", cwd=workdir)
    assert (proc.returncode, proc.stdout, proc.stderr) == (2, "", f"vernify: words file w.json: {reason}\n")
    assert tree(workdir) == before
    # the described functions read the file as jsoncpp's defaults do
    assert json.loads(pathlib.Path(cue_rewrite.cue_rewrite_py("ep01.srt", "w.json")).read_bytes()) == {"1": "Onii!"}


@pytest.mark.parametrize(
    "template,problem",
    [
        ("{stem!r}{ext}", "{stem!r}: a field is used as it is"),
        ("{stem!s}{ext}", "{stem!s}: a field is used as it is"),
        ("{stem.__class__}", "{stem.__class__}: a field is used as it is"),
        ("{name[0]}{ext}", "{name[0]}: a field is used as it is"),
        ("{stem:>12}{ext}", "{stem:>12}: a field is used as it is"),
        ("{title.x}{ext}", "unknown field 'title'"),
    ],
)
def test_name_takes_its_fields_only_as_they_are(tmp_path, template, problem):
    proc = vernify("overwrite", "w.json", "x.srt", "--name", template, cwd=tmp_path)
    assert (proc.returncode, proc.stdout) == (2, "")
    assert len(proc.stderr.splitlines()) == 1 and problem in proc.stderr


@pytest.mark.parametrize(
    "margin,message",
    [
        ("-5", "the margin cannot be negative, got -5"),
        ("2147483648", "2147483648 is out of range (at most 2147483647)"),
    ],
)
@pytest.mark.parametrize("command", [["pair"], ["merge", "-o", "both.srt"]])
def test_margin_refuses_what_cannot_be_a_tolerance(tmp_path, command, margin, message):
    proc = vernify(*command, "a.srt", "b.srt", "--margin", margin, cwd=tmp_path)
    assert (proc.returncode, proc.stdout) == (2, "")
    assert message in proc.stderr and len(proc.stderr.splitlines()) == 1
    assert tree(tmp_path) == {}


def test_a_margin_of_zero_pairs(tmp_path):
    for name in ("a.srt", "b.srt"):
        (tmp_path / name).write_text(SUBRIP, encoding="utf-8")
    proc = vernify("pair", "a.srt", "b.srt", "--rule", "described", "--margin", "0", cwd=tmp_path)
    assert proc.returncode == 0 and len(json.loads(proc.stdout)) == 1
