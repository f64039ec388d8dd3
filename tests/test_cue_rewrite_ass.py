"""ASS scripts through both modes: overwrite_subs copies the script and
rewrites the text field of each dialogue line of its events section;
cue_rewrite_py writes the rewritten event texts by position as JSON."""

import json
import os

import pytest

import ass_scripts
import conftest
from c_vernifier import cue_rewrite

STYLES = (
    "[V4+ Styles]\n" + ass_scripts.STYLE_FORMAT + ass_scripts.style("Default") + ass_scripts.style("Colour")
).encode()
HEAD = b"[Script Info]\nTitle: Colour test\nScriptType: v4.00+\n\n" + STYLES + b"\n"
EVENTS = b"[Events]\n"
FORMAT = ass_scripts.EVENTS_FORMAT.encode()
FIELDS = ass_scripts.DIALOGUE_FIELDS.encode()
WORDS = {"colour": "color"}


def write_words(words=None, path="words.json"):
    return conftest.write_words(WORDS if words is None else words, path)


def overwrite(workdir, script, words=None, subfile="ep01.ass"):
    """Rewrites `script`; returns the result file's bytes."""
    (workdir / subfile).write_bytes(script)
    name = cue_rewrite.overwrite_subs(subfile, write_words(words))
    assert name == "[Vernified] " + subfile
    return (workdir / name).read_bytes()


def modify(workdir, script, words=None, subfile="ep01.ass"):
    """Rewrites `script`; returns the result file's bytes."""
    (workdir / subfile).write_bytes(script)
    name = cue_rewrite.cue_rewrite_py(subfile, write_words(words))
    assert name == "[Vernified] " + subfile.removesuffix(".ass") + ".json"
    return (workdir / name).read_bytes()


# ----------------------------------------------------------- overwrite mode


def test_overwrite_worked_example(workdir, capfd):
    dialogue = FIELDS.replace(b"Default", b"Colour") + b"The colour, the shade\n"
    script = HEAD + EVENTS + FORMAT + dialogue
    expected = HEAD + EVENTS + FORMAT + FIELDS.replace(b"Default", b"Colour") + b"The color, the shade\n"
    assert overwrite(workdir, script) == expected
    assert (workdir / "ep01.ass").read_bytes() == script
    # The format line's position of "Format:"; libass's informational lines
    # are kept off standard error.
    assert capfd.readouterr() == ("0\n", "")


def test_libass_warnings_still_reach_stderr(workdir, capfd):
    script = HEAD + EVENTS + FORMAT + FIELDS.replace(b"Default", b"Nope") + b"colour\n"
    assert overwrite(workdir, script).endswith(b",Nope,,0,0,0,,color\n")
    out, err = capfd.readouterr()
    assert "no style named 'Nope'" in err
    assert out == "0\n"


# (events section lines, expected result lines, positions printed)
SECTION_CASES = [
    pytest.param(
        [FORMAT, FIELDS + b"colour, colour\n"], [FORMAT, FIELDS + b"color, color\n"], "0", id="commas-in-text-field"
    ),
    pytest.param(
        [FIELDS + b"colour\n", FORMAT, FIELDS + b"colour\n"],
        [FIELDS + b"colour\n", FORMAT, FIELDS + b"color\n"],
        "0",
        id="dialogue-before-format-copied",
    ),
    pytest.param(
        [FORMAT, b"Comment: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,a colour\n", FIELDS + b"colour\n"],
        [FORMAT, b"Comment: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,a colour\n", FIELDS + b"color\n"],
        "0",
        id="comment-copied",
    ),
    pytest.param(
        [FORMAT, b"Comment: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,see [notes]\n", FIELDS + b"colour\n"],
        [FORMAT, b"Comment: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,see [notes]\n", FIELDS + b"color\n"],
        "0",
        id="comment-with-bracket-keeps-section",
    ),
    pytest.param(
        [FORMAT, b"Comment: 0,0:00:00.00,0:00:00.00,Default,,0,0,0,,Format: A, B\n", FIELDS + b"colour\n"],
        [FORMAT, b"Comment: 0,0:00:00.00,0:00:00.00,Default,,0,0,0,,Format: A, B\n", FIELDS + b"color\n"],
        "0",
        id="comment-with-format-keeps-format",
    ),
    pytest.param(
        [FORMAT, FIELDS + b"[colour] ends nothing\n", FIELDS + b"colour\n"],
        [FORMAT, FIELDS + b"[color] ends nothing\n", FIELDS + b"color\n"],
        "0",
        id="dialogue-with-bracket",
    ),
    pytest.param(
        [FORMAT, FIELDS + b"colour [Events]\n"],
        [FORMAT, FIELDS + b"color [Events]\n"],
        "0",
        id="dialogue-with-events-header",
    ),
    pytest.param(
        [FORMAT, FIELDS + b"Format: a colour\n", FIELDS + b"colour, and more\n"],
        [FORMAT, FIELDS + b"Format: a color\n", FIELDS + b"color, and more\n"],
        "0",
        id="dialogue-with-format",
    ),
    pytest.param(
        [
            b"  \tFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n",
            b" \t" + FIELDS + b"colour\n",
        ],
        [
            b"  \tFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n",
            b" \t" + FIELDS + b"color\n",
        ],
        "3",
        id="leading-blanks-and-tabs",
    ),
    pytest.param(
        [FORMAT, b"; a [note] about colour\n", FIELDS + b"colour\n"],
        [FORMAT, b"; a [note] about colour\n", FIELDS + b"color\n"],
        "0",
        id="bracket-inside-line",
    ),
    pytest.param(
        [FORMAT, FIELDS + b"colour\n", b"[Aegisub Project Garbage]\n", FIELDS + b"colour\n"],
        [FORMAT, FIELDS + b"color\n", b"[Aegisub Project Garbage]\n", FIELDS + b"colour\n"],
        "0",
        id="next-section-ends-it",
    ),
    # A format line outside the section is no events format; the one read
    # before stays in force when the section opens again.
    pytest.param(
        [FORMAT, b"[Aegisub Project Garbage]\n", b"Format: A, B\n", b"[Events]\n", b"Dialogue: colour,colour\n"],
        [FORMAT, b"[Aegisub Project Garbage]\n", b"Format: A, B\n", b"[Events]\n", b"Dialogue: colour,colour\n"],
        "0",
        id="format-outside-section-ignored",
    ),
    pytest.param(
        [FORMAT, b"Dialogue:0,0:00:01.00,0:00:02.00,Default,,0,0,0,,colour\n"],
        [FORMAT, b"Dialogue:0,0:00:01.00,0:00:02.00,Default,,0,0,0,,color\n"],
        "0",
        id="no-blank-after-colon",
    ),
    pytest.param(
        [
            FORMAT,
            b"Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0\n",
            b"Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0\n",
        ],
        [
            FORMAT,
            b"Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0\n",
            b"Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0\n",
        ],
        "0",
        id="short-lines-copied",
    ),
    pytest.param(
        [b"Format: Layer, Start, End, Text\n", b"Dialogue: 0,0:00:01.00,0:00:02.00,colour, colour\n"],
        [b"Format: Layer, Start, End, Text\n", b"Dialogue: 0,0:00:01.00,0:00:02.00,color, color\n"],
        "0",
        id="own-format",
    ),
]


@pytest.mark.parametrize("lines,expected,printed", SECTION_CASES)
def test_events_section_rules(workdir, capfd, lines, expected, printed):
    # The [Events] header itself may carry trailing bytes.
    script = HEAD + b"[Events] \n" + b"".join(lines)
    assert overwrite(workdir, script) == HEAD + b"[Events] \n" + b"".join(expected)
    assert capfd.readouterr().out == "".join(p + "\n" for p in printed.split())


def test_section_starts_only_at_a_header_line(workdir, capfd):
    # "[Events]" inside a line opens nothing: the format line after it is no
    # events format and is not printed.
    script = (
        b"[Script Info]\nTitle: notes on [Events]\nFormat: a, b\nScriptType: v4.00+\n\n"
        + STYLES
        + b"\n"
        + EVENTS
        + b"\tFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
        + FIELDS
        + b"colour\n"
    )
    assert overwrite(workdir, script) == script.replace(b",,colour", b",,color")
    assert capfd.readouterr().out == "1\n"


@pytest.mark.parametrize(
    "script,expected",
    [
        pytest.param(
            HEAD + EVENTS + FORMAT + FIELDS + b"colour",
            HEAD + EVENTS + FORMAT + FIELDS + b"color\n",
            id="no-final-line-feed",
        ),
        pytest.param(
            (HEAD + EVENTS + FORMAT + FIELDS + b"colour\n").replace(b"\n", b"\r\n"),
            (HEAD + EVENTS + FORMAT + FIELDS + b"color\n").replace(b"\n", b"\r\n"),
            id="crlf",
        ),
        pytest.param(
            (HEAD + EVENTS + FORMAT + FIELDS + b"colour").replace(b"\n", b"\r\n"),
            (HEAD + EVENTS + FORMAT + FIELDS + b"color\n").replace(b"\n", b"\r\n")[:-2] + b"\n",
            id="crlf-without-final-line-end",
        ),
        pytest.param(
            HEAD + EVENTS + FORMAT + FIELDS + b"{\\i1}Colour\\Ncolour{\\i0}\n\n\n",
            HEAD + EVENTS + FORMAT + FIELDS + b"{\\i1}color\\Ncolor{\\i0}\n\n\n",
            id="tags-and-empty-lines",
        ),
        pytest.param(
            b"\xef\xbb\xbf" + HEAD + EVENTS + FORMAT + FIELDS + "Café colour 字幕\n".encode(),
            b"\xef\xbb\xbf" + HEAD + EVENTS + FORMAT + FIELDS + "Café color 字幕\n".encode(),
            id="bom-and-utf8",
        ),
    ],
)
def test_layout_is_kept(workdir, script, expected):
    assert overwrite(workdir, script) == expected


def test_line_end_is_not_part_of_the_text_field(workdir):
    # "$" matches at the end of the text field, before the line's CRLF, which
    # stays as it was.
    script = (HEAD + EVENTS + FORMAT + FIELDS + b"colour\n").replace(b"\n", b"\r\n")
    result = overwrite(workdir, script, {"colour$": "color!", "\r": "CR"})
    assert result == (HEAD + EVENTS + FORMAT + FIELDS + b"color!\n").replace(b"\n", b"\r\n")


# Scripts as other tools write them; each was rewritten wrongly, or not at all,
# by an earlier version of the overwrite mode.
def indented(script):
    return b"".join(b" \t"[k % 2 : k % 2 + 1] + line for k, line in enumerate(script.splitlines(keepends=True)))


REAL_SCRIPTS = [
    pytest.param(HEAD + EVENTS + FORMAT + FIELDS + b"colour\n" + FIELDS + b"two colours", id="lf"),
    pytest.param(
        (HEAD + EVENTS + FORMAT + FIELDS + b"colour\n" + FIELDS + b"two colours\n").replace(b"\n", b"\r"), id="cr"
    ),
    pytest.param(
        HEAD.replace(b"\n", b"\r\n")
        + EVENTS.replace(b"\n", b"\r")
        + FORMAT
        + FIELDS
        + b"colour\r\n"
        + FIELDS
        + b"two colours\r",
        id="mixed-line-ends",
    ),
    pytest.param(indented(HEAD + EVENTS + FORMAT + FIELDS + b"colour\n" + FIELDS + b"two colours\n"), id="indented"),
    pytest.param(
        indented(HEAD + EVENTS + FORMAT + FIELDS + b"colour\n" + FIELDS + b"two colours\n").replace(b"\n", b"\r"),
        id="indented-cr",
    ),
]


@pytest.mark.parametrize("script", REAL_SCRIPTS)
def test_scripts_of_other_tools(workdir, capfd, script):
    # Every line keeps its own line end; a last line without one gets a line feed.
    expected = script.replace(b",,colour", b",,color").replace(b",,two colours", b",,two colors")
    if not expected.endswith((b"\n", b"\r")):
        expected += b"\n"
    assert overwrite(workdir, script) == expected
    assert json.loads(modify(workdir, script)) == {"1": "color", "2": "two colors"}
    assert capfd.readouterr().err == ""


def test_only_text_fields_are_rewritten(workdir):
    script = HEAD + EVENTS + FORMAT + FIELDS.replace(b"Default", b"Colour") + b"colour\n"
    words = {"colour": "color", "0": "zero", "Default": "x", "Dialogue": "y", "Arial": "z"}
    result = overwrite(workdir, script, words)
    assert result == HEAD + EVENTS + FORMAT + FIELDS.replace(b"Default", b"Colour") + b"color\n"


@pytest.mark.parametrize("words_exist", [True, False], ids=["words", "no-words"])
@pytest.mark.parametrize("existing", [None, b"earlier result"], ids=["no-result-yet", "result-exists"])
@pytest.mark.parametrize(
    "setup,subfile,message",
    [
        pytest.param(None, "missing.ass", "Could not open the input file: missing.ass", id="missing"),
        pytest.param(b"just some text\n", "ep01.ass", "Failed to parse the ASS file.", id="not-a-script"),
        pytest.param(b"", "ep01.ass", "Failed to parse the ASS file.", id="empty"),
        pytest.param("dir", "ep01.ass", "Could not open the input file: ep01.ass", id="directory"),
    ],
)
def test_overwrite_input_failures(workdir, capfd, setup, subfile, message, existing, words_exist):
    if setup == "dir":
        (workdir / subfile).mkdir()
    elif setup is not None:
        (workdir / subfile).write_bytes(setup)
    result_path = workdir / ("[Vernified] " + subfile)
    if existing is not None:
        result_path.write_bytes(existing)
    words = write_words() if words_exist else "missing.json"
    assert cue_rewrite.overwrite_subs(subfile, words) == ""
    assert capfd.readouterr() == ("", message + "\n")
    if existing is None:
        assert not result_path.exists()
    else:
        assert result_path.read_bytes() == existing


def test_overwrite_missing_result_directory(workdir, capfd):
    (workdir / "subs").mkdir()
    (workdir / "subs" / "ep01.ass").write_bytes(HEAD + EVENTS + FORMAT + FIELDS + b"colour\n")
    assert cue_rewrite.overwrite_subs("subs/ep01.ass", write_words()) == ""
    out, err = capfd.readouterr()
    assert err == "Could not open the output file: [Vernified] subs/ep01.ass\n"
    assert sorted(os.listdir(workdir)) == ["subs", "words.json"]


@pytest.mark.parametrize(
    "words,message",
    [
        pytest.param(None, "Failed to open replacement words file", id="missing-words"),
        pytest.param("[]", "objectValue", id="invalid-words"),
        pytest.param('{"(": "x"}', "regular expression", id="invalid-key"),
    ],
)
@pytest.mark.parametrize("existing", [None, b"earlier result"], ids=["no-result-yet", "result-exists"])
def test_overwrite_exception_leaves_result_untouched(workdir, words, message, existing):
    (workdir / "ep01.ass").write_bytes(HEAD + EVENTS + FORMAT + (FIELDS + b"colour\n") * 3)
    result_path = workdir / "[Vernified] ep01.ass"
    if existing is not None:
        result_path.write_bytes(existing)
    if words is None:
        words_path = "missing.json"
    else:
        words_path = "words.json"
        (workdir / words_path).write_text(words)
    with pytest.raises(RuntimeError, match=message):
        cue_rewrite.overwrite_subs("ep01.ass", words_path)
    if existing is None:
        assert not result_path.exists()
    else:
        assert result_path.read_bytes() == existing


# -------------------------------------------------------------- modify mode


def dialogue(start, style, text, layer=0):
    return b"Dialogue: %d,%s,0:00:09.00,%s,,0,0,0,,%s\n" % (layer, start, style, text)


def test_modify_members_by_position(workdir, capfd):
    script = (
        HEAD
        + EVENTS
        + FORMAT
        + (
            dialogue(b"0:00:05.00", b"Colour", b"third colour", layer=2)
            + b"Comment: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,a comment colour\n"
            + dialogue(b"0:00:01.00", b"Default", b"{\\i1}first{\\i0} colour\\Nline")
            + dialogue(b"0:00:03.00", b"Default", 'Café colour 字幕 "quoted"'.encode(), layer=1)
        )
    )
    assert (
        modify(workdir, script)
        == (
            '{\n  "1" : "third color",\n  "2" : "{\\\\i1}first{\\\\i0} color\\\\Nline",\n'
            '  "3" : "Café color 字幕 \\"quoted\\""\n}'
        ).encode()
    )
    assert capfd.readouterr() == ("", "")


def test_modify_ten_events_sort_as_text(workdir):
    events = b"".join(dialogue(b"0:00:01.00", b"Default", b"event %d" % k) for k in range(1, 11))
    result = modify(workdir, HEAD + EVENTS + FORMAT + events)
    expected = [f'  "{k}" : "event {k}"' for k in sorted(map(str, range(1, 11)))]
    assert result == ("{\n" + ",\n".join(expected) + "\n}").encode()
    assert result.index(b'"10"') < result.index(b'"2"')


def test_modify_without_events_writes_null(workdir):
    assert modify(workdir, HEAD + EVENTS + FORMAT) == b"null"


@pytest.mark.parametrize(
    "setup,message",
    [
        pytest.param(None, "Failed to load SSA file", id="missing"),
        pytest.param(b"just some text\n", "Failed to load SSA file", id="not-a-script"),
        pytest.param("dir", "Failed to load SSA file", id="directory"),
        pytest.param("no-result-dir", "Failed to open output file", id="result-directory-missing"),
    ],
)
@pytest.mark.parametrize("existing", [None, b"earlier result"], ids=["no-result-yet", "result-exists"])
def test_modify_failures_are_printed_on_stdout(workdir, capfd, setup, message, existing):
    subfile = "ep01.ass"
    if setup == "dir":
        (workdir / subfile).mkdir()
    elif setup == "no-result-dir":
        (workdir / "subs").mkdir()
        (workdir / "subs" / subfile).write_bytes(HEAD + EVENTS + FORMAT + FIELDS + b"colour\n")
        subfile = "subs/" + subfile
    elif setup is not None:
        (workdir / subfile).write_bytes(setup)
    result_path = workdir / "[Vernified] ep01.json"
    if existing is not None:
        result_path.write_bytes(existing)
    assert cue_rewrite.cue_rewrite_py(subfile, write_words()) == ""
    assert capfd.readouterr().out == message + "\n"
    if existing is None:
        assert not result_path.exists()
    else:
        assert result_path.read_bytes() == existing
    assert not (workdir / "[Vernified] subs").exists()


@pytest.mark.parametrize("words", [None, "[]", '{"(": "x"}'], ids=["missing-words", "invalid-words", "invalid-key"])
def test_modify_failed_rewrite_leaves_existing_result(workdir, capfd, words):
    (workdir / "ep01.ass").write_bytes(HEAD + EVENTS + FORMAT + (FIELDS + b"colour\n") * 3)
    (workdir / "[Vernified] ep01.json").write_bytes(b"earlier result")
    if words is None:
        words_path = "missing.json"
    else:
        words_path = "words.json"
        (workdir / words_path).write_text(words)
    assert cue_rewrite.cue_rewrite_py("ep01.ass", words_path) == ""
    assert capfd.readouterr().out != ""
    assert (workdir / "[Vernified] ep01.json").read_bytes() == b"earlier result"
