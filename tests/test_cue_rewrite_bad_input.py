"""Bad input to the rewriting functions: each case has a defined outcome, loses
nothing and never hangs or crashes the interpreter."""

import json
import os
import pathlib
import shutil

import pytest

import ass_scripts
from c_vernifier import cue_rewrite
from conftest import TESTS, run_python

FIXTURES = TESTS / "fixtures"

ASS_HEAD = ass_scripts.BARE_HEAD.encode()


def words(tmp, mapping):
    path = tmp / "words.json"
    path.write_bytes(mapping if isinstance(mapping, bytes) else json.dumps(mapping).encode())
    return path.name


def test_overwrite_modes_keep_bytes_that_are_not_utf8(workdir):
    shutil.copy(FIXTURES / "cp1252.srt", "ep01.srt")
    shutil.copy(FIXTURES / "latin1.ass", "ep01.ass")
    w = words(workdir, {"sensei": "the teacher"})
    assert cue_rewrite.overwrite_subs("ep01.srt", w) == "[Vernified] ep01.srt"
    assert pathlib.Path("[Vernified] ep01.srt").read_bytes() == (
        b"1\n00:00:01,000 --> 00:00:02,000\nCaf\xe9 au lait, \x93the teacher\x94\n\n"
        b"2\n00:00:03,000 --> 00:00:04,000\nNa\xefve \x80 price"
    )
    assert cue_rewrite.overwrite_subs("ep01.ass", w) == "[Vernified] ep01.ass"
    expected = (FIXTURES / "latin1.ass").read_bytes().replace(b"sensei", b"the teacher")
    assert pathlib.Path("[Vernified] ep01.ass").read_bytes() == expected


def test_modify_modes_refuse_input_that_is_not_utf8(workdir, capfd):
    shutil.copy(FIXTURES / "cp1252.srt", "ep01.srt")
    shutil.copy(FIXTURES / "latin1.ass", "ep01.ass")
    w = words(workdir, {})
    pathlib.Path("[Vernified] ep01.json").write_text("earlier result")
    with pytest.raises(
        ValueError,
        match=r"^Subtitle file is not valid UTF-8: ep01\.srt "
        r"\(first invalid byte at offset 37\)$",
    ):
        cue_rewrite.cue_rewrite_py("ep01.srt", w)
    assert cue_rewrite.cue_rewrite_py("ep01.ass", w) == ""
    out = capfd.readouterr().out
    assert out == "Subtitle file is not valid UTF-8: ep01.ass (first invalid byte at offset 176)\n"
    assert pathlib.Path("[Vernified] ep01.json").read_text() == "earlier result"


@pytest.mark.parametrize(
    "mapping",
    [b'{"f.": "F"}', b'{"\xc3": "e"}', b'{"time": "\xff"}'],
    ids=["dot-cuts-character", "key-not-utf8", "value-not-utf8"],
)
def test_modify_modes_never_write_an_invalid_document(workdir, capfd, mapping):
    pathlib.Path("ep01.srt").write_bytes(b"1\n00:00:01,000 --> 00:00:02,000\nCaf\xc3\xa9 time\n")
    pathlib.Path("ep01.ass").write_bytes(
        ASS_HEAD + b"Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Caf\xc3\xa9 time\n"
    )
    w = words(workdir, mapping)
    with pytest.raises(ValueError, match=r"^Rewritten text of cue 1 of ep01\.srt is not valid UTF-8"):
        cue_rewrite.cue_rewrite_py("ep01.srt", w)
    assert cue_rewrite.cue_rewrite_py("ep01.ass", w) == ""
    assert capfd.readouterr().out.startswith("Rewritten text of cue 1 of ep01.ass is not valid UTF-8")
    assert not pathlib.Path("[Vernified] ep01.json").exists()
    # The overwrite modes keep the bytes the rule produced.
    assert cue_rewrite.overwrite_subs("ep01.srt", w) == "[Vernified] ep01.srt"


SPECIAL_FILES = """
import json, os, sys
from c_vernifier import cue_rewrite
os.mkfifo("fifo.srt"); os.mkfifo("fifo.ass"); os.mkfifo("fifo.json")
os.mkdir("dir.srt"); os.mkdir("dir.ass"); os.mkdir("dir.json")
open("ep01.srt", "w").write("1\\n00:00:01,000 --> 00:00:02,000\\nHello\\n")
open("words.json", "w").write("{}")
outcomes = {}
for name, function in (("overwrite", cue_rewrite.overwrite_subs), ("modify", cue_rewrite.cue_rewrite_py)):
    for sub, w in (("fifo.srt", "words.json"), ("fifo.ass", "words.json"), ("dir.srt", "words.json"),
                   ("dir.ass", "words.json"), ("ep01.srt", "fifo.json"), ("ep01.srt", "dir.json")):
        try:
            outcomes[f"{name} {sub} {w}"] = repr(function(sub, w))
        except Exception as error:
            outcomes[f"{name} {sub} {w}"] = f"{type(error).__name__}: {error}"
        sys.stdout.flush()
sys.stdout.flush()
print(json.dumps(outcomes, sort_keys=True), file=sys.stderr)
"""


def test_directories_and_fifos_fail_like_missing_files_without_blocking(tmp_path):
    proc = run_python(SPECIAL_FILES, cwd=tmp_path)
    assert proc.returncode == 0, proc.stderr
    *messages, last = proc.stderr.splitlines()
    outcomes = json.loads(last)
    words_error = "RuntimeError: Failed to open replacement words file"
    assert outcomes == {
        "overwrite fifo.srt words.json": "''",
        "overwrite dir.srt words.json": "''",
        "overwrite fifo.ass words.json": "''",
        "overwrite dir.ass words.json": "''",
        "overwrite ep01.srt fifo.json": words_error,
        "overwrite ep01.srt dir.json": words_error,
        "modify fifo.srt words.json": "''",
        "modify dir.srt words.json": "''",
        "modify fifo.ass words.json": "''",
        "modify dir.ass words.json": "''",
        "modify ep01.srt fifo.json": words_error,
        "modify ep01.srt dir.json": words_error,
    }
    assert messages == [
        "Error opening input file.",
        "Could not open the input file: fifo.ass",
        "Error opening input file.",
        "Could not open the input file: dir.ass",
        "Error opening input file.",
        "Error opening input file.",
    ]
    assert proc.stdout == "Failed to load SSA file\nFailed to load SSA file\n"
    assert sorted(os.listdir(tmp_path)) == [
        "dir.ass",
        "dir.json",
        "dir.srt",
        "ep01.srt",
        "fifo.ass",
        "fifo.json",
        "fifo.srt",
        "words.json",
    ]


@pytest.mark.skipif(os.geteuid() == 0, reason="root reads files whatever their mode")
def test_unreadable_files_fail_like_missing_files(workdir, capfd):
    pathlib.Path("ep01.srt").write_text("1\n00:00:01,000 --> 00:00:02,000\nHello\n")
    w = words(workdir, {})
    os.chmod(w, 0)
    with pytest.raises(RuntimeError, match="^Failed to open replacement words file$"):
        cue_rewrite.overwrite_subs("ep01.srt", w)
    os.chmod("ep01.srt", 0)
    os.chmod(w, 0o600)
    assert cue_rewrite.overwrite_subs("ep01.srt", w) == ""
    assert capfd.readouterr().err == "Error opening input file.\n"


def test_words_files_nested_deep_or_with_many_keys(workdir):
    pathlib.Path("ep01.srt").write_text("1\n00:00:01,000 --> 00:00:02,000\nword 99999 here\n")
    pathlib.Path("deep.json").write_text('{"a": ' + "[" * 10000 + "]" * 10000 + "}")
    with pytest.raises(RuntimeError, match=r"^Exceeded stackLimit in readValue\(\)\.$"):
        cue_rewrite.overwrite_subs("ep01.srt", "deep.json")
    assert not pathlib.Path("[Vernified] ep01.srt").exists()
    w = words(workdir, {f"word {i}\\b": f"w{i}" for i in range(100000)})
    assert cue_rewrite.overwrite_subs("ep01.srt", w) == "[Vernified] ep01.srt"
    assert pathlib.Path("[Vernified] ep01.srt").read_text().endswith("\nw99999 here")


def test_paths_with_newlines_work_and_unencodable_paths_raise(workdir):
    pathlib.Path("ep\n01.srt").write_text("1\n00:00:01,000 --> 00:00:02,000\nHello\n")
    w = words(workdir, {"hello": "hi"})
    assert cue_rewrite.overwrite_subs("ep\n01.srt", w) == "[Vernified] ep\n01.srt"
    assert pathlib.Path("[Vernified] ep\n01.srt").read_text().endswith("\nhi")
    for function in (cue_rewrite.overwrite_subs, cue_rewrite.cue_rewrite_py):
        with pytest.raises(UnicodeEncodeError):
            function("ep\udc8001.srt", w)
        with pytest.raises(UnicodeEncodeError):
            function("ep\n01.srt", "words\ud800.json")
    assert sorted(os.listdir(".")) == ["[Vernified] ep\n01.srt", "ep\n01.srt", "words.json"]


LONG_CUE = """
import pathlib, sys
from c_vernifier import cue_rewrite
size = 5 * 1024 * 1024
ass_head = {head!r}
pathlib.Path("long.srt").write_text("1\\n00:00:01,000 --> 00:00:02,000\\n" + "ab" * (size // 2) + "cx\\n")
pathlib.Path("long.ass").write_text(ass_head + "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,," + "ab" * (size // 2) + "cx\\n")
pathlib.Path("words.json").write_text({words!r})
for function, sub in {calls!r}:
    try:
        print(repr(getattr(cue_rewrite, function)(sub, "words.json")), flush=True)
    except RuntimeError as error:
        print("RuntimeError:", error, flush=True)
"""
EVERY_CALL = [
    ("overwrite_subs", "long.srt"),
    ("overwrite_subs", "long.ass"),
    ("cue_rewrite_py", "long.srt"),
    ("cue_rewrite_py", "long.ass"),
]


def long_cue(tmp_path, mapping, calls=EVERY_CALL):
    code = LONG_CUE.format(head=ASS_HEAD.decode(), words=json.dumps(mapping), calls=calls)
    return run_python(code, cwd=tmp_path)


def test_long_cue_beyond_the_matchers_stack_is_a_clear_error(tmp_path):
    proc = long_cue(tmp_path, {"(?:a{0,40}|b)*x": "-"})
    assert proc.returncode == 0, proc.stderr
    refusal = 'Text too long for the regular expression "(?:a{0,40}|b)*x": 5242882 bytes would need about '
    # The ASS modify mode prints its failure and returns "".
    # The ASS overwrite mode prints where the events' format line starts.
    lines = proc.stdout.splitlines()
    assert len(lines) == 6 and lines[1] == "0" and lines[5] == "''"
    prefixes = ["RuntimeError: ", None, "RuntimeError: ", "RuntimeError: ", ""]
    assert all(line.startswith(prefix + refusal) for line, prefix in zip(lines, prefixes) if prefix is not None)
    assert not any(name.startswith("[Vernified]") for name in os.listdir(tmp_path))


@pytest.mark.parametrize(
    "mapping,calls,expected",
    [
        ({"(a|b)*c": "C"}, [("overwrite_subs", "long.srt")], b"\nCx"),
        ({".*x": "<$&>"}, [("overwrite_subs", "long.ass")], b",<ab"),
    ],
    ids=["srt-alternation", "ass-dot-star"],
)
def test_long_cue_with_backtracking_keys_is_rewritten(tmp_path, mapping, calls, expected):
    proc = long_cue(tmp_path, mapping, calls)
    assert proc.returncode == 0, proc.stderr
    result = "[Vernified] " + calls[0][1]
    assert proc.stdout.splitlines()[-1] == repr(result)
    rewritten = (tmp_path / result).read_bytes()
    assert expected in rewritten and rewritten.rstrip(b"\n").endswith((b"Cx", b"cx>"))
