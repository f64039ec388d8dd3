"""SubRip files through both modes: overwrite_subs rebuilds the file from its
cues, cue_rewrite_py writes the rewritten texts by cue number as JSON. Both
parse a trimmed private copy of the input."""

import json
import os
import re
import subprocess
import sys
import textwrap

import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

import conftest
from c_vernifier import cue_rewrite
from conftest import run_python
from srt_shapes import real_files

T1 = b"00:00:01,000 --> 00:00:02,500"
T2 = b"00:00:03,000 --> 00:00:04,000"
BOM = b"\xef\xbb\xbf"
WORDS = {"colour": "color"}


def write_words(words=None, path="words.json"):
    return conftest.write_words(WORDS if words is None else words, path)


def srt_bytes(cues, bom=b""):
    """The overwrite mode's layout: number, time line, text; an empty line
    between cues; no line end after the last text."""
    return bom + b"\n\n".join(b"%d\n%s --> %s\n%s" % cue for cue in cues)


def json_bytes(cues):
    """The modify mode's document: members by cue number in byte order, the
    later of two equal numbers winning; null without cues."""
    members = {str(number): text.decode() for number, _, _, text in cues}
    if not members:
        return b"null"
    body = ",\n".join(f'  "{key}" : {json.dumps(members[key], ensure_ascii=False)}' for key in sorted(members))
    return ("{\n" + body + "\n}").encode()


def run_both(workdir, content, words=None, subfile="ep01.srt"):
    """Rewrites `content` in both modes; returns the two result files' bytes."""
    (workdir / subfile).write_bytes(content)
    words_path = write_words(words)
    overwritten = cue_rewrite.overwrite_subs(subfile, words_path)
    modified = cue_rewrite.cue_rewrite_py(subfile, words_path)
    return (workdir / overwritten).read_bytes(), (workdir / modified).read_bytes()


@pytest.fixture
def tmpdir_env(workdir, monkeypatch):
    """A temporary directory of its own for the scratch copies (TMPDIR), holding
    one file that must survive every call."""
    scratch = workdir / "scratch"
    scratch.mkdir()
    (scratch / "cleaned_sub.srt").write_bytes(b"not yours")
    monkeypatch.setenv("TMPDIR", str(scratch))
    return scratch


def assert_no_scratch_left(scratch):
    assert os.listdir(scratch) == ["cleaned_sub.srt"]
    assert (scratch / "cleaned_sub.srt").read_bytes() == b"not yours"


# ------------------------------------------------------------ worked examples

EP01 = b"1\n" + T1 + b"\nThe colour\n\n2\n" + T2 + b"\nRed\ncolour\n"


def test_overwrite_worked_example(workdir, capfd):
    (workdir / "ep01.srt").write_bytes(EP01)
    assert cue_rewrite.overwrite_subs("ep01.srt", write_words()) == "[Vernified] ep01.srt"
    assert (workdir / "[Vernified] ep01.srt").read_bytes() == (
        b"1\n00:00:01,000 --> 00:00:02,500\nThe color\n\n2\n00:00:03,000 --> 00:00:04,000\nRed color"
    )
    assert (workdir / "ep01.srt").read_bytes() == EP01
    assert sorted(os.listdir(workdir)) == ["[Vernified] ep01.srt", "ep01.srt", "words.json"]
    assert capfd.readouterr() == ("", "")


def test_modify_worked_example(workdir, capfd):
    (workdir / "ep01.srt").write_bytes(EP01.replace(b"colour", b"color"))
    assert cue_rewrite.cue_rewrite_py("ep01.srt", write_words({"color": "colour"})) == "[Vernified] ep01.json"
    assert (workdir / "[Vernified] ep01.json").read_bytes() == b'{\n  "1" : "The colour",\n  "2" : "Red colour"\n}'
    assert sorted(os.listdir(workdir)) == ["[Vernified] ep01.json", "ep01.srt", "words.json"]
    assert capfd.readouterr() == ("", "")


def test_modify_members_sort_as_text(workdir):
    content = b"2\n" + T1 + b"\ntwo\n\n10\n" + T2 + b"\nten"
    assert run_both(workdir, content)[1] == b'{\n  "10" : "ten",\n  "2" : "two"\n}'


def test_modify_writes_non_ascii_as_utf8(workdir):
    content = b"1\n" + T1 + b"\n" + 'say "hi" \\ café 字幕 🎬\tend'.encode()
    assert run_both(workdir, content)[1] == ('{\n  "1" : "say \\"hi\\" \\\\ café 字幕 🎬\\tend"\n}'.encode())


def test_modify_escapes_control_characters_in_upper_case(workdir):
    content = b"1\n" + T1 + b"\na\x01b\x0bc\x1fd\x7fe\x1bf"
    assert run_both(workdir, content)[1] == b'{\n  "1" : "a\\u0001b\\u000Bc\\u001Fd\x7fe\\u001Bf"\n}'


def test_key_matches_across_joined_lines(workdir):
    content = b"1\n" + T1 + b"\nBig red\ncolour\nnow"
    overwritten, modified = run_both(workdir, content, {"red colour": "blue"})
    assert overwritten == b"1\n" + T1 + b"\nBig blue now"
    assert json.loads(modified) == {"1": "Big blue now"}


# ------------------------------------------------------- layout and parsing

# (input, the cues both modes must see as (number, start, end, rewritten text))
LAYOUT_CASES = [
    pytest.param(EP01, [(1, *T1.split(b" --> "), b"The color"), (2, *T2.split(b" --> "), b"Red color")], id="lf"),
    pytest.param(
        EP01.replace(b"\n", b"\r\n"),
        [(1, *T1.split(b" --> "), b"The color"), (2, *T2.split(b" --> "), b"Red color")],
        id="crlf",
    ),
    pytest.param(
        EP01.rstrip(b"\n"),
        [(1, *T1.split(b" --> "), b"The color"), (2, *T2.split(b" --> "), b"Red color")],
        id="no-final-line-feed",
    ),
    pytest.param(b"\n\n\n1\n" + T1 + b"\nA\n\n\n\n", [(1, *T1.split(b" --> "), b"A")], id="empty-lines-around"),
    pytest.param(
        b"1\n" + T1 + b"\nA\n\n\n2\n" + T2 + b"\nB",
        [(1, *T1.split(b" --> "), b"A"), (2, *T2.split(b" --> "), b"B")],
        id="two-empty-lines-between-cues",
    ),
    pytest.param(
        b"1\n" + T1 + b"\nA\n\n\n\n\n2\n" + T2 + b"\nB",
        [(1, *T1.split(b" --> "), b"A"), (2, *T2.split(b" --> "), b"B")],
        id="four-empty-lines-between-cues",
    ),
    pytest.param(
        b"\r\n\r\n1\r\n" + T1 + b"\r\nA\r\n\r\n\r\n2\r\n" + T2 + b"\r\nB\r\n\r\n\r\n",
        [(1, *T1.split(b" --> "), b"A"), (2, *T2.split(b" --> "), b"B")],
        id="crlf-cr-only-lines-at-both-ends",
    ),
    pytest.param(b"1\r\n" + T1 + b"\r\nA\r\n\r\n", [(1, *T1.split(b" --> "), b"A")], id="crlf-one-empty-line-at-end"),
    pytest.param(b"1\n" + T1 + b"\nA\n\r", [(1, *T1.split(b" --> "), b"A")], id="lone-carriage-return-at-end"),
    pytest.param(
        b"1\n" + T1 + b"\n\n2\n" + T2 + b"\nB",
        [(1, *T1.split(b" --> "), b""), (2, *T2.split(b" --> "), b"B")],
        id="cue-with-empty-text",
    ),
    pytest.param(
        b"1\n" + T1 + b"\nA\n\n2\n" + T2 + b"\n",
        [(1, *T1.split(b" --> "), b"A"), (2, *T2.split(b" --> "), b"")],
        id="last-cue-with-empty-text",
    ),
    pytest.param(b"1\n" + T1 + b"\nA\n\n2\n", [(1, *T1.split(b" --> "), b"A")], id="number-alone-at-end"),
    pytest.param(
        b"1\n" + T1 + b"\nA\n\n2\nB",
        [(1, *T1.split(b" --> "), b"A"), (2, *T1.split(b" --> "), b"B")],
        id="cue-without-time-line-keeps-earlier-times",
    ),
    pytest.param(
        b"1\n00:00:01,000 --> 00:00:02,000 X1:100 X2:200 Y1:10 Y2:20\nA",
        [(1, b"00:00:01,000", b"00:00:02,000", b"A")],
        id="coordinates-dropped",
    ),
    pytest.param(
        b"1\n00:00:01.000 --> 00:00:02.000\nA",
        [(1, b"00:00:01.000", b"00:00:02.000", b"A")],
        id="time-text-kept-as-written",
    ),
    pytest.param(
        b"1\n" + T1 + b"\none\ntwo colour\n  three",
        [(1, *T1.split(b" --> "), b"one two color   three")],
        id="text-lines-joined-by-one-blank",
    ),
    pytest.param(
        b"1\n" + T1 + b"\n<i>Colour</i> {\\an8}",
        [(1, *T1.split(b" --> "), b"<i>color</i> {\\an8}")],
        id="tags-are-text",
    ),
    pytest.param(
        b"007\n" + T1 + b"\nA\n\n +12 \n" + T2 + b"\nB\n\n-3\n" + T2 + b"\nC\n\n99999999999\n" + T1 + b"\nD",
        [
            (7, *T1.split(b" --> "), b"A"),
            (12, *T2.split(b" --> "), b"B"),
            (-3, *T2.split(b" --> "), b"C"),
            (1215752191, *T1.split(b" --> "), b"D"),
        ],
        id="numbers-read-like-atoi",
    ),
    # Not a number line: the text of the cue before.
    pytest.param(
        b"1\n" + T1 + b"\nA\n\nx1\n" + T2 + b"\nB",
        [(1, *T1.split(b" --> "), b"A x1"), (2, *T2.split(b" --> "), b"B")],
        id="line-before-time-line-not-a-number",
    ),
    pytest.param(
        b"5\n" + T1 + b"\nfirst\n\n5\n" + T2 + b"\nsecond",
        [(5, *T1.split(b" --> "), b"first"), (5, *T2.split(b" --> "), b"second")],
        id="duplicate-numbers",
    ),
    # Every line holding "-->" is a time line, and starts a cue.
    pytest.param(
        b"1\n" + T1 + b"\nthe colour --> of it\nA",
        [(1, *T1.split(b" --> "), b""), (2, b"the colour", b"of", b"A")],
        id="second-arrow-line-starts-a-cue",
    ),
]

# Shapes of real files that an earlier reader lost or corrupted cues or times of.
REAL_FILE_CASES = [
    pytest.param(
        b"1\n" + T1 + b"\nA\n\n2\n00:00:03,000 - > 00:00:04,000\nB\n\n3\n00:00:05,000 ->00:00:06,000\nC\n\n"
        b"4\n  00:00:07,000 -- > 00:00:08,000 X1:1\nD\n\n5\n00:00:11:890 -> 00:01:41,04\nE",
        [
            (1, *T1.split(b" --> "), b"A"),
            (2, b"00:00:03,000", b"00:00:04,000", b"B"),
            (3, b"00:00:05,000", b"00:00:06,000", b"C"),
            (4, b"00:00:07,000", b"00:00:08,000", b"D"),
            (5, b"00:00:11:890", b"00:01:41,04", b"E"),
        ],
        id="malformed-arrows",
    ),
    pytest.param(
        b"- > not a time\n5 -> 6\n00:00:5 -> 00:00:6",
        [(0, b"", b"", b"- > not a time 5 -> 6 00:00:5 -> 00:00:6")],
        id="arrows-without-times-are-text",
    ),
    pytest.param(
        T1 + b"\nA\n\n" + T2 + b"\nB\n\n7\n" + T1 + b"\nC\n\n" + T2 + b"\nD",
        [
            (1, *T1.split(b" --> "), b"A"),
            (2, *T2.split(b" --> "), b"B"),
            (7, *T1.split(b" --> "), b"C"),
            (8, *T2.split(b" --> "), b"D"),
        ],
        id="no-cue-numbers",
    ),
    pytest.param(
        b"1\n" + T1 + b"\nA\n2\n" + T2 + b"\nB\n" + T1 + b"\nC",
        [(1, *T1.split(b" --> "), b"A"), (2, *T2.split(b" --> "), b"B"), (3, *T1.split(b" --> "), b"C")],
        id="no-blank-line-between-cues",
    ),
    pytest.param(
        b"1\n" + T1 + b"\nA\n\nstill A\n\n \t\n\nand A\n\n\n2\n" + T2 + b"\nB",
        [(1, *T1.split(b" --> "), b"A still A and A"), (2, *T2.split(b" --> "), b"B")],
        id="blank-lines-inside-text",
    ),
    pytest.param(
        EP01.replace(b"\n", b"\r"),
        [(1, *T1.split(b" --> "), b"The color"), (2, *T2.split(b" --> "), b"Red color")],
        id="cr-only-line-ends",
    ),
    pytest.param(
        EP01.replace(b"\n", b"\r\r\n"),
        [(1, *T1.split(b" --> "), b"The color"), (2, *T2.split(b" --> "), b"Red color")],
        id="cr-cr-lf-line-ends",
    ),
    pytest.param(
        b"1\n" + T1 + b"\nA\rB\r\nC\n\n2\r" + T2 + b"\rD",
        [(1, *T1.split(b" --> "), b"A B C"), (2, *T2.split(b" --> "), b"D")],
        id="mixed-line-ends",
    ),
    pytest.param(
        b"1\n             --> 02:00:10,901\nA\n\n2\n00:00:01,000  -->  00:00:02,000\nB\n\n"
        b"3\n \t00:00:03,000 --> 00:00:04,000\nC\n\n4\n00:00:05,000-->00:00:06,000   X1:1\nD",
        [
            (1, b"", b"02:00:10,901", b"A"),
            (2, b"00:00:01,000", b"00:00:02,000", b"B"),
            (3, b"00:00:03,000", b"00:00:04,000", b"C"),
            (4, b"00:00:05,000", b"00:00:06,000", b"D"),
        ],
        id="blanks-on-time-lines",
    ),
    pytest.param(
        b"Made by someone\n\n1\n" + T1 + b"\nA",
        [(0, b"", b"", b"Made by someone"), (1, *T1.split(b" --> "), b"A")],
        id="text-before-the-first-cue",
    ),
]


def test_cues_without_numbers_keep_their_own_members(workdir):
    # Seven cues without numbers once gave one member.
    content = b"\n\n".join(b"00:00:%02d,000 --> 00:00:%02d,500\ncue %d" % (k, k, k) for k in range(1, 8))
    modified = json.loads(run_both(workdir, content)[1])
    assert modified == {str(k): f"cue {k}" for k in range(1, 8)}


@pytest.mark.parametrize("content,cues", LAYOUT_CASES + REAL_FILE_CASES)
def test_cues_as_both_modes_write_them(workdir, capfd, content, cues):
    overwritten, modified = run_both(workdir, content)
    assert overwritten == srt_bytes(cues)
    assert modified == json_bytes(cues)
    assert capfd.readouterr() == ("", "")


@pytest.mark.parametrize("content", [b"", b"\n", b"\n\n\n", b"\r\n\r\n"], ids=repr)
def test_no_cues(workdir, tmpdir_env, content):
    assert run_both(workdir, content) == (b"", b"null")
    assert_no_scratch_left(tmpdir_env)


@pytest.mark.parametrize(
    "content",
    [
        pytest.param(BOM + EP01, id="lf"),
        pytest.param(BOM + EP01.replace(b"\n", b"\r\n"), id="crlf"),
    ],
)
def test_byte_order_mark_is_skipped_and_kept_by_overwrite(workdir, content):
    cues = [(1, *T1.split(b" --> "), b"The color"), (2, *T2.split(b" --> "), b"Red color")]
    overwritten, modified = run_both(workdir, content)
    assert overwritten == srt_bytes(cues, bom=BOM)
    assert modified == json_bytes(cues)


def test_byte_order_mark_elsewhere_is_text(workdir):
    content = b"1\n" + T1 + b"\n" + BOM + b"colour"
    overwritten, modified = run_both(workdir, content)
    assert overwritten == b"1\n" + T1 + b"\n" + BOM + b"color"
    assert json.loads(modified) == {"1": "\ufeffcolor"}


# ------------------------------------------------------------------ failures

MODES = [
    pytest.param(cue_rewrite.overwrite_subs, "[Vernified] ep01.srt", id="overwrite"),
    pytest.param(cue_rewrite.cue_rewrite_py, "[Vernified] ep01.json", id="modify"),
]


@pytest.mark.parametrize("mode,result_name", MODES)
@pytest.mark.parametrize("existing", [None, b"earlier result"], ids=["no-result-yet", "result-exists"])
@pytest.mark.parametrize("input_kind", ["missing", "directory"])
@pytest.mark.parametrize("words_exist", [True, False], ids=["words", "no-words"])
def test_unreadable_input_gives_empty_result_and_no_file(
    workdir, tmpdir_env, capfd, mode, result_name, existing, input_kind, words_exist
):
    if input_kind == "directory":
        (workdir / "ep01.srt").mkdir()
    if existing is not None:
        (workdir / result_name).write_bytes(existing)
    words = write_words() if words_exist else "missing.json"
    assert mode("ep01.srt", words) == ""
    assert capfd.readouterr() == ("", "Error opening input file.\n")
    if existing is None:
        assert not (workdir / result_name).exists()
    else:
        assert (workdir / result_name).read_bytes() == existing
    assert_no_scratch_left(tmpdir_env)


@pytest.mark.parametrize("mode,result_name", MODES)
def test_missing_result_directory_is_reported(workdir, tmpdir_env, capfd, mode, result_name):
    (workdir / "subs").mkdir()
    (workdir / "subs" / "ep01.srt").write_bytes(EP01)
    expected_name = result_name.replace("[Vernified] ", "[Vernified] subs/")
    assert mode("subs/ep01.srt", write_words()) == ""
    assert capfd.readouterr() == ("", f"Could not open the output file: {expected_name}\n")
    assert sorted(os.listdir(workdir)) == ["scratch", "subs", "words.json"]
    assert_no_scratch_left(tmpdir_env)


@pytest.mark.parametrize("mode,result_name", MODES)
@pytest.mark.parametrize("existing", [None, b"earlier result"], ids=["no-result-yet", "result-exists"])
def test_uncreatable_scratch_copy_gives_empty_result(workdir, monkeypatch, capfd, mode, result_name, existing):
    monkeypatch.setenv("TMPDIR", str(workdir / "no such dir"))
    (workdir / "ep01.srt").write_bytes(EP01)
    if existing is not None:
        (workdir / result_name).write_bytes(existing)
    assert mode("ep01.srt", write_words()) == ""
    assert capfd.readouterr() == ("", "Error opening output file.\n")
    if existing is None:
        assert not (workdir / result_name).exists()
    else:
        assert (workdir / result_name).read_bytes() == existing
    assert not (workdir / "no such dir").exists()


def test_uncreatable_scratch_copy_in_a_child_process(workdir):
    # TMPDIR as the process inherits it, not set while running.
    (workdir / "ep01.srt").write_bytes(EP01)
    write_words()
    done = run_python(
        """
        from c_vernifier import cue_rewrite
        print(repr(cue_rewrite.cue_rewrite_py("ep01.srt", "words.json")))
    """,
        env={"TMPDIR": str(workdir / "gone")},
        cwd=workdir,
    )
    assert (done.returncode, done.stdout, done.stderr) == (0, "''\n", "Error opening output file.\n")
    assert sorted(os.listdir(workdir)) == ["ep01.srt", "words.json"]


FAILING_WORDS = [
    pytest.param(None, "Failed to open replacement words file", id="missing-words"),
    pytest.param('{"colour": ', "Syntax error", id="invalid-json"),
    pytest.param('{"(": "x"}', "regular expression", id="invalid-key"),
]


@pytest.mark.parametrize("mode,result_name", MODES)
@pytest.mark.parametrize("words,message", FAILING_WORDS)
@pytest.mark.parametrize("existing", [None, b"earlier result"], ids=["no-result-yet", "result-exists"])
def test_exception_leaves_result_and_scratch_as_they_were(
    workdir, tmpdir_env, capfd, mode, result_name, words, message, existing
):
    # Several cues, so a result written cue by cue would be caught half-done.
    (workdir / "ep01.srt").write_bytes(EP01)
    (workdir / "cleaned_sub.srt").write_bytes(b"user's own file")
    if existing is not None:
        (workdir / result_name).write_bytes(existing)
    if words is None:
        words_path = "missing.json"
    else:
        words_path = "words.json"
        (workdir / words_path).write_text(words)
    with pytest.raises(RuntimeError, match=re.escape(message)):
        mode("ep01.srt", words_path)
    if existing is None:
        assert not (workdir / result_name).exists()
    else:
        assert (workdir / result_name).read_bytes() == existing
    assert (workdir / "cleaned_sub.srt").read_bytes() == b"user's own file"
    assert_no_scratch_left(tmpdir_env)
    assert capfd.readouterr() == ("", "")


# ------------------------------------------------------------- scratch copy

# Watches the temporary directory for the engine's scratch copy and records
# it once its content is there: the engine creates the file, then writes it,
# and a look between the two would see it empty.
SCRATCH_SPY = textwrap.dedent("""
    import json, os, stat, sys, time
    scratch, listing = sys.argv[1:]
    print("ready", flush=True)
    deadline = time.monotonic() + 60
    seen = None
    while seen is None and time.monotonic() < deadline:
        names = [name for name in os.listdir(scratch) if name != "cleaned_sub.srt"]
        if not names:
            continue
        path = os.path.join(scratch, names[0])
        try:
            with open(path, "rb") as copy:
                content = copy.read()
                mode = stat.S_IMODE(os.fstat(copy.fileno()).st_mode)
        except FileNotFoundError:
            continue
        if content:
            seen = {"mode": mode, "content": content.decode("latin-1"),
                    "user_file": open(os.path.join(scratch, "cleaned_sub.srt"), "rb").read().decode()}
    with open(listing, "w") as out:
        json.dump(seen, out)
""")
# A key that backtracks for a moment keeps the engine busy while the scratch
# copy exists, so the spy can look at it. The lookahead keeps it with the
# standard library's matcher, which has no match limit.
BUSY_TEXT = b"a" * 21 + b"!\nb"


@pytest.mark.parametrize("mode,result_name", MODES)
def test_scratch_copy_is_a_private_file_in_tmpdir(workdir, tmpdir_env, mode, result_name):
    episode = EP01 + b"\n3\n" + T2 + b"\n" + BUSY_TEXT
    (workdir / "ep01.srt").write_bytes(b"\n\n" + episode + b"\n\n")
    (workdir / "cleaned_sub.srt").write_bytes(b"user's own file")
    words = write_words({"(a|a)*(?=)b": "x"})  # the standard library serves it, slowly
    spy = subprocess.Popen(
        [sys.executable, "-c", SCRATCH_SPY, str(tmpdir_env), "listing.json"], stdout=subprocess.PIPE, text=True
    )
    try:
        assert spy.stdout.readline() == "ready\n"
        result = mode("ep01.srt", words)
    finally:
        spy.wait(timeout=90)
        spy.stdout.close()
    assert result == result_name
    seen = json.loads((workdir / "listing.json").read_text())
    assert seen is not None, "the spy never saw a scratch copy"
    # The trimmed copy, ending without a line feed, readable by its owner only.
    assert seen == {"mode": 0o600, "content": episode.decode("latin-1"), "user_file": "not yours"}
    assert_no_scratch_left(tmpdir_env)
    assert (workdir / "cleaned_sub.srt").read_bytes() == b"user's own file"


def test_input_named_like_a_scratch_file_survives(workdir, tmpdir_env):
    (workdir / "cleaned_sub.srt").write_bytes(EP01)
    words = write_words()
    assert cue_rewrite.overwrite_subs("cleaned_sub.srt", words) == "[Vernified] cleaned_sub.srt"
    assert cue_rewrite.cue_rewrite_py("cleaned_sub.srt", words) == "[Vernified] cleaned_sub.json"
    assert (workdir / "cleaned_sub.srt").read_bytes() == EP01
    assert_no_scratch_left(tmpdir_env)


# ------------------------------------------------------------ against a model

# The reader as it was before it learnt the shapes of real files (malformed
# arrows, missing numbers and blank lines, CR-only line ends, ...), kept here
# as the reference for the files it read without loss: on those the results
# must stay byte for byte the same.
MODEL_WORDS = {"colour": "color", "cat": "dog", "Dog": "bird"}


def getline_fields(data, delim):
    """Fields as std::getline reads them: none for the empty text, and no
    empty field after a final delimiter."""
    fields = data.split(delim)
    if fields[-1] == b"":
        fields.pop()
    return fields


def atoi(text):
    """C's atoi with gcc: the `long` strtol gives, cut to its low 32 bits."""
    match = re.match(rb"[ \t\n\v\f\r]*([+-]?\d+)", text)
    value = max(-(2**63), min(2**63 - 1, int(match.group(1)))) if match else 0
    return (value + 2**31) % 2**32 - 2**31


def model_cues(content):
    """The cues the earlier reader saw: the trimmed copy (no empty lines at
    either end, no final line feed) parsed block by block, a block ending at
    an empty line."""
    lines = getline_fields(content, b"\n")
    while lines and lines[0] == b"":
        lines.pop(0)
    while lines and lines[-1] == b"":
        lines.pop()
    bom = b""
    if lines and lines[0].startswith(BOM):
        lines[0] = lines[0][len(BOM) :]
        bom = BOM
    cues = []
    number, start, end, text, time_line, turn = 0, b"", b"", b"", b"", 0
    for index, line in enumerate(lines):
        line = line.replace(b"\r", b"")
        if line:
            if turn == 0:
                number, turn = atoi(line), 1
                continue
            if b"-->" in line:
                time_line += line
                fields = getline_fields(time_line, b" ")
                start = fields[0] if fields else b""
                end = fields[2] if len(fields) > 2 else b""
            else:
                text = text + b" " + line if text else line
            turn += 1
        else:
            if turn:
                cues.append((number, start, end, text))
            text, time_line, turn = b"", b"", 0
        if index == len(lines) - 1 and turn:
            cues.append((number, start, end, text))
    return cues, bom


def model_rewrite(text):
    for key in sorted(MODEL_WORDS, key=str.encode):
        text = re.sub(re.escape(key.encode()), MODEL_WORDS[key].encode(), text, flags=re.IGNORECASE)
    return text


NUMBER_LINES = st.sampled_from([b"1", b"2", b"10", b"007", b"42", b"-3", b"2147483648"])
TIMES = st.sampled_from([b"00:00:01,000", b"00:01:02,500", b"01:00:00.000", b"9:59:59,999", b"00:00:5,000"])
TEXT_LINES = st.sampled_from(
    [b"The colour", b"a CAT and a dog", b"<i>Dog</i> days", b"  indented", b"42", b"12 Monkeys", "字幕 é".encode()]
)


@st.composite
def well_formed_files(draw):
    """Files the earlier reader read without loss: per cue a number line, a
    time line "start --> end" (maybe with coordinates) and text lines; cues
    separated by empty lines."""
    blocks = []
    for _ in range(draw(st.integers(0, 6))):
        time_line = draw(TIMES) + b" --> " + draw(TIMES) + draw(st.sampled_from([b"", b" X1:10 X2:20 Y1:5 Y2:9"]))
        blocks.append([draw(NUMBER_LINES), time_line] + draw(st.lists(TEXT_LINES, max_size=3)))
    content = b"\n" * draw(st.integers(0, 2))
    for block in blocks:
        content += b"\n".join(block) + b"\n" * draw(st.integers(2, 4))
    if not draw(st.booleans()):
        content = content.rstrip(b"\n")
    if draw(st.booleans()):
        content = content.replace(b"\n", b"\r\n")
    if draw(st.booleans()):
        content = BOM + content
    return content


@settings(
    max_examples=300, derandomize=True, deadline=None, suppress_health_check=[HealthCheck.function_scoped_fixture]
)
@given(content=well_formed_files())
def test_well_formed_files_read_as_before(workdir, content):
    cues, kept_bom = model_cues(content)
    cues = [(number, start, end, model_rewrite(text)) for number, start, end, text in cues]
    overwritten, modified = run_both(workdir, content, MODEL_WORDS)
    assert overwritten == srt_bytes(cues, kept_bom)
    assert modified == json_bytes(cues)


@settings(
    max_examples=300, derandomize=True, deadline=None, suppress_health_check=[HealthCheck.function_scoped_fixture]
)
@given(real_files())
def test_no_cue_text_or_time_is_lost(workdir, generated):
    content, cues = generated
    overwritten, modified = run_both(workdir, content, {})
    expected = [(number, start, end, b" ".join(texts)) for number, start, end, texts in cues]
    assert overwritten == srt_bytes(expected, BOM if content.startswith(BOM) else b"")
    assert modified == json_bytes(expected)
