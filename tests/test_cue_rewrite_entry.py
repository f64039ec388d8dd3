"""overwrite_subs and cue_rewrite_py: dispatch by ending, result names and the
argument types. Argument-count and keyword messages live in
test_binding_toolkit."""

import json
import os
import pathlib

import pytest

import ass_scripts
from c_vernifier import cue_rewrite

MODES = [
    pytest.param(cue_rewrite.overwrite_subs, id="overwrite"),
    pytest.param(cue_rewrite.cue_rewrite_py, id="modify"),
]

SRT = b"1\n00:00:01,000 --> 00:00:02,000\nThe colour\n"
ASS = (ass_scripts.HEAD + ass_scripts.DIALOGUE_FIELDS + "The colour\n").encode()
SRT_REWRITTEN = b"1\n00:00:01,000 --> 00:00:02,000\nThe color"
ASS_REWRITTEN = ASS.replace(b",,The colour", b",,The color")
JSON_REWRITTEN = b'{\n  "1" : "The color"\n}'


def write_words(path="words.json", words=None):
    pathlib.Path(path).write_text(json.dumps({"colour": "color"} if words is None else words))
    return str(path)


def snapshot(root):
    """Every file below `root` with its bytes, and every directory."""
    found = {}
    for directory, dirs, files in os.walk(root):
        for name in dirs:
            found[os.path.join(directory, name)] = None
        for name in files:
            path = os.path.join(directory, name)
            found[path] = pathlib.Path(path).read_bytes()
    return found


# ------------------------------------------------------------------ dispatch

OTHER_ENDINGS = [
    "EP01.SRT",
    "ep01.Ass",
    "ep01.Srt",
    "ep01.ssa",
    "ep01.vtt",
    "ep01",
    "",
    "ep01.srt.txt",
    "ep01.srt ",
    "ep01.ass/",
    "srt",
    "ass",
]


@pytest.mark.parametrize("mode", MODES)
@pytest.mark.parametrize("subfile", OTHER_ENDINGS)
def test_other_endings_give_empty_result_and_touch_nothing(workdir, capfd, monkeypatch, mode, subfile):
    scratch = workdir / "tmp"
    scratch.mkdir()
    monkeypatch.setenv("TMPDIR", str(scratch))
    # The subtitle file exists and is valid, the words file is missing: neither
    # may be looked at for an ending that is not ".srt" or ".ass".
    if subfile and not subfile.endswith("/"):
        (workdir / subfile).write_bytes(SRT)
    before = snapshot(workdir)
    assert mode(subfile, "missing.json") == ""
    assert snapshot(workdir) == before
    assert capfd.readouterr() == ("", "")


@pytest.mark.parametrize(
    "subfile,content,expected_name,expected",
    [
        pytest.param("ep01.srt.ass", ASS, "[Vernified] ep01.srt.ass", ASS_REWRITTEN, id="srt.ass-is-ass"),
        pytest.param("ep01.ass.srt", SRT, "[Vernified] ep01.ass.srt", SRT_REWRITTEN, id="ass.srt-is-srt"),
    ],
)
def test_overwrite_dispatches_by_the_last_ending(workdir, capfd, subfile, content, expected_name, expected):
    (workdir / subfile).write_bytes(content)
    assert cue_rewrite.overwrite_subs(subfile, write_words()) == expected_name
    assert (workdir / expected_name).read_bytes() == expected
    assert capfd.readouterr().err == ""


@pytest.mark.parametrize(
    "subfile,content,expected_name",
    [
        pytest.param("ep01.srt.ass", ASS, "[Vernified] ep01.srt.json", id="srt.ass-is-ass"),
        pytest.param("ep01.ass.srt", SRT, "[Vernified] ep01.ass.json", id="ass.srt-is-srt"),
    ],
)
def test_modify_dispatches_by_the_last_ending(workdir, subfile, content, expected_name):
    (workdir / subfile).write_bytes(content)
    assert cue_rewrite.cue_rewrite_py(subfile, write_words()) == expected_name
    assert (workdir / expected_name).read_bytes() == JSON_REWRITTEN


# ------------------------------------------------------------- result names

NAME_CASES = [
    pytest.param(
        cue_rewrite.overwrite_subs, "ep01.srt", SRT, "[Vernified] ep01.srt", SRT_REWRITTEN, id="overwrite-srt"
    ),
    pytest.param(
        cue_rewrite.overwrite_subs, "ep01.ass", ASS, "[Vernified] ep01.ass", ASS_REWRITTEN, id="overwrite-ass"
    ),
    pytest.param(cue_rewrite.cue_rewrite_py, "ep01.srt", SRT, "[Vernified] ep01.json", JSON_REWRITTEN, id="modify-srt"),
    pytest.param(cue_rewrite.cue_rewrite_py, "ep01.ass", ASS, "[Vernified] ep01.json", JSON_REWRITTEN, id="modify-ass"),
]


@pytest.mark.parametrize("mode,subfile,content,expected_name,expected", NAME_CASES)
def test_result_is_named_after_the_input_beside_it(workdir, mode, subfile, content, expected_name, expected):
    (workdir / subfile).write_bytes(content)
    words = write_words()
    assert mode(subfile, words) == expected_name
    assert (workdir / expected_name).read_bytes() == expected
    # The inputs are only read.
    assert (workdir / subfile).read_bytes() == content
    assert (workdir / words).read_text() == '{"colour": "color"}'


@pytest.mark.parametrize("mode,subfile,content,expected_name,expected", NAME_CASES)
def test_directory_part_goes_behind_the_tag(workdir, mode, subfile, content, expected_name, expected):
    (workdir / "subs").mkdir()
    (workdir / "subs" / subfile).write_bytes(content)
    (workdir / "[Vernified] subs").mkdir()
    result_name = expected_name.replace("[Vernified] ", "[Vernified] subs/")
    assert mode("subs/" + subfile, write_words()) == result_name
    assert (workdir / result_name).read_bytes() == expected
    assert sorted(os.listdir(workdir / "subs")) == [subfile]


@pytest.mark.parametrize("mode,subfile,content,expected_name,expected", NAME_CASES)
def test_absolute_path_lands_below_a_directory_named_by_the_tag(
    workdir, tmp_path_factory, mode, subfile, content, expected_name, expected
):
    elsewhere = tmp_path_factory.mktemp("elsewhere")
    (elsewhere / subfile).write_bytes(content)
    leaf = expected_name.removeprefix("[Vernified] ")
    # "[Vernified] /abs/dir/x" is relative: a directory named "[Vernified] "
    # (trailing blank included), then the absolute path's components.
    below_tag = workdir / "[Vernified] " / str(elsewhere).lstrip("/")
    below_tag.mkdir(parents=True)
    assert mode(str(elsewhere / subfile), write_words()) == "[Vernified] " + str(elsewhere / leaf)
    assert (below_tag / leaf).read_bytes() == expected
    assert os.listdir(elsewhere) == [subfile]


@pytest.mark.parametrize("mode,subfile,content,expected_name,expected", NAME_CASES)
def test_non_ascii_path_round_trips(workdir, mode, subfile, content, expected_name, expected):
    stem = "épisode 01 – 字幕 🎬"
    name = subfile.replace("ep01", stem)
    (workdir / name).write_bytes(content)
    result = mode(name, write_words("mots clés.json"))
    assert result == expected_name.replace("ep01", stem)
    assert (workdir / result).read_bytes() == expected
    # The name is the path's UTF-8 bytes on disk, not some other encoding.
    assert os.fsencode(result) in os.listdir(os.fsencode(str(workdir)))


def test_srt_and_ass_of_one_name_share_the_modify_result(workdir):
    (workdir / "ep01.srt").write_bytes(b"1\n00:00:01,000 --> 00:00:02,000\nfrom srt")
    (workdir / "ep01.ass").write_bytes(ASS.replace(b"The colour", b"from ass"))
    words = write_words()
    assert cue_rewrite.cue_rewrite_py("ep01.srt", words) == "[Vernified] ep01.json"
    assert cue_rewrite.cue_rewrite_py("ep01.ass", words) == "[Vernified] ep01.json"
    assert (workdir / "[Vernified] ep01.json").read_bytes() == b'{\n  "1" : "from ass"\n}'


@pytest.mark.parametrize("mode", MODES)
def test_keyword_arguments_in_either_order(workdir, mode):
    (workdir / "ep01.srt").write_bytes(SRT)
    words = write_words()
    by_position = mode("ep01.srt", words)
    first = (workdir / by_position).read_bytes()
    (workdir / by_position).unlink()
    assert mode(replacementFile=words, subfile="ep01.srt") == by_position
    assert (workdir / by_position).read_bytes() == first


# ------------------------------------------------------------ argument types


class StrSubclass(str):
    pass


TYPE_CASES = [
    pytest.param(pathlib.Path("ep01.srt"), "words.json", "subfile", "PosixPath", id="path-subfile"),
    pytest.param("ep01.srt", pathlib.Path("words.json"), "replacementFile", "PosixPath", id="path-words"),
    pytest.param(StrSubclass("ep01.srt"), "words.json", "subfile", "StrSubclass", id="subclass-subfile"),
    pytest.param("ep01.srt", StrSubclass("words.json"), "replacementFile", "StrSubclass", id="subclass-words"),
    pytest.param(None, "words.json", "subfile", "NoneType", id="none-subfile"),
    pytest.param("ep01.srt", None, "replacementFile", "NoneType", id="none-words"),
    pytest.param(b"ep01.srt", "words.json", "subfile", "bytes", id="bytes-subfile"),
    pytest.param("ep01.srt", 7, "replacementFile", "int", id="int-words"),
    # subfile is tested first
    pytest.param(None, 7, "subfile", "NoneType", id="both-wrong"),
]


@pytest.mark.parametrize("mode", MODES)
@pytest.mark.parametrize("subfile,words,param,type_name", TYPE_CASES)
def test_only_exact_str_arguments_pass(workdir, mode, subfile, words, param, type_name):
    (workdir / "ep01.srt").write_bytes(SRT)
    write_words()
    before = snapshot(workdir)
    with pytest.raises(TypeError) as info:
        mode(subfile, words)
    assert str(info.value) == f"Argument '{param}' has incorrect type (expected str, got {type_name})"
    assert snapshot(workdir) == before


@pytest.mark.parametrize("mode", MODES)
@pytest.mark.parametrize(
    "subfile,words,error,message",
    [
        pytest.param(
            "ep01\udc80.srt", "words.json", UnicodeEncodeError, "surrogates not allowed", id="subfile-surrogate"
        ),
        pytest.param(
            "ep01.srt", "words\ud800.json", UnicodeEncodeError, "surrogates not allowed", id="words-surrogate"
        ),
        # The file system would cut a path at a zero byte and write another file
        # than the name returned.
        pytest.param("ep01.srt\0.srt", "words.json", ValueError, "embedded null byte", id="subfile-zero-byte"),
        pytest.param("ep01.srt", "words.json\0", ValueError, "embedded null byte", id="words-zero-byte"),
        pytest.param("ep01.ass", "words.json\0", ValueError, "embedded null byte", id="ass-words-zero-byte"),
    ],
)
def test_unusable_path_raises_before_the_engine_runs(workdir, capfd, mode, subfile, words, error, message):
    (workdir / "ep01.srt").write_bytes(SRT)
    write_words()
    before = snapshot(workdir)
    with pytest.raises(error, match=message):
        mode(subfile, words)
    assert snapshot(workdir) == before
    assert capfd.readouterr() == ("", "")


@pytest.mark.parametrize("mode", MODES)
def test_zero_byte_in_a_path_of_another_ending_still_gives_empty(workdir, mode):
    write_words()
    assert mode("ep01\0.txt", "words.json\0") == ""
