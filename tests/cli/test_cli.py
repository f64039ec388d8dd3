"""The vernify command, run as `python -m c_vernifier` on copies of the examples."""

import fcntl
import json
import os
import pathlib
import pty
import shutil
import struct
import termios

import pytest

from c_vernifier import cli
from conftest import EXAMPLES, WORDS, read_terminal, tool_result, tree, vernify, write_track

NOT_A_SCRIPT = b"this is not a script\n"


@pytest.mark.parametrize("mode", ["overwrite", "modify"])
@pytest.mark.parametrize("jobs", ["1", "2"])
def test_results_land_beside_their_inputs(tmp_path, mode, jobs):
    work = tmp_path / "work"
    (work / "subs").mkdir(parents=True)
    inputs = {"subs/ep01.srt": EXAMPLES / "ep01.srt", "subs/ep02.ass": EXAMPLES / "ep01.ass"}
    for name, source in inputs.items():
        shutil.copy(source, work / name)
    proc = vernify(mode, WORDS, "subs/ep01.srt", "subs/ep02.ass", "--jobs", jobs, cwd=work)
    assert (proc.returncode, proc.stderr) == (0, "")
    expected = {name: source.read_bytes() for name, source in inputs.items()}
    lines = []
    for name, source in inputs.items():
        result, data = tool_result(mode, pathlib.Path(name).name, source.read_bytes())
        expected["subs/" + result] = data
        lines.append(f"rewrote {name} -> subs/{result}: 5 of 6 cues changed")
    assert tree(work) == expected
    assert proc.stdout.splitlines() == lines + ["2 changed, 0 unchanged, 0 skipped, 0 failed"]


@pytest.fixture
def season(tmp_path):
    """A directory with subtitles, a result of an earlier run, a text file and a subdirectory."""
    root = tmp_path / "season"
    (root / "extra").mkdir(parents=True)
    shutil.copy(EXAMPLES / "ep01.srt", root / "a.srt")
    shutil.copy(EXAMPLES / "ep01.ass", root / "b.ass")
    shutil.copy(EXAMPLES / "ep01.srt", root / "extra" / "c.srt")
    (root / "[Vernified] a.srt").write_bytes(b"earlier result\n")
    (root / "notes.txt").write_bytes(b"notes\n")
    return root


@pytest.mark.parametrize(
    "flags,rewritten,note",
    [
        ([], ["season/a.srt", "season/b.ass"], "vernify: 1 subfolder not searched; --recursive reads it\n"),
        (["--recursive"], ["season/a.srt", "season/b.ass", "season/extra/c.srt"], ""),
    ],
)
def test_directories_are_walked(season, flags, rewritten, note):
    # --force: the earlier result is replaced, not skipped
    proc = vernify("overwrite", WORDS, "season", "--force", *flags, cwd=season.parent)
    assert (proc.returncode, proc.stderr) == (0, note)
    sources = [line.split(" -> ")[0].removeprefix("rewrote ") for line in proc.stdout.splitlines()[:-1]]
    assert sources == rewritten
    assert proc.stdout.splitlines()[-1] == f"{len(rewritten)} changed, 0 unchanged, 0 skipped, 0 failed"
    assert (season / "[Vernified] a.srt").read_bytes() != b"earlier result\n"  # rewritten from a.srt
    assert not any("[Vernified] [Vernified]" in str(p) for p in season.rglob("*"))
    assert (season / "extra" / "[Vernified] c.srt").exists() == ("--recursive" in flags)


def test_explicit_files_of_other_kinds_are_skipped(season):
    named = ("a.srt", "notes.txt", "[Vernified] a.srt", "missing.srt", "a.srt")
    proc = vernify("overwrite", WORDS, *named, "--force", cwd=season)
    assert proc.returncode == 1
    assert proc.stdout.splitlines() == [
        "rewrote a.srt -> [Vernified] a.srt: 5 of 6 cues changed",
        "1 changed, 0 unchanged, 2 skipped, 1 failed",
    ]
    assert proc.stderr.splitlines() == [
        "skipped: notes.txt: not a subtitle file (.srt, .ass, .ssa or .vtt)",
        "skipped: [Vernified] a.srt: already a rewritten result",
        "failed: missing.srt: no such file or directory",
    ]


@pytest.mark.parametrize("mode", ["overwrite", "modify"])
def test_a_file_without_cues_fails_alone(tmp_path, mode):
    for name in ("a.ass", "c.srt", "d.ass"):
        shutil.copy(EXAMPLES / ("ep01" + name[-4:]), tmp_path / name)
    (tmp_path / "b.ass").write_bytes(NOT_A_SCRIPT)
    proc = vernify(mode, WORDS, ".", "--jobs", "2", cwd=tmp_path)
    assert proc.returncode == 1
    assert proc.stderr == "skipped: ./b.ass: not a subtitle file: no events section; nothing was written\n"
    assert [line.split()[0] for line in proc.stdout.splitlines()] == ["rewrote"] * 3 + ["3"]
    assert proc.stdout.splitlines()[-1] == "3 changed, 0 unchanged, 1 skipped, 0 failed"


def test_verbose_shows_the_readers_notes_of_rewritten_files(tmp_path):
    script = (EXAMPLES / "ep01.ass").read_bytes() + b"Dialogue: 0,0:00:09.00\n"
    (tmp_path / "ep01.ass").write_bytes(script)
    quiet = vernify("overwrite", WORDS, "ep01.ass", cwd=tmp_path)
    proc = vernify("overwrite", WORDS, "ep01.ass", "-v", "--force", cwd=tmp_path)
    assert quiet.stdout.splitlines()[0] == proc.stdout.splitlines()[0]
    assert proc.stdout.splitlines() == [
        "rewrote ep01.ass -> [Vernified] ep01.ass: 5 of 6 cues changed",
        "    line 22: Dialogue line 7 has no text field the Format line places; left as it is",
        "1 changed, 0 unchanged, 0 skipped, 0 failed",
    ]


def test_one_and_two_jobs_agree(tmp_path):
    outputs = []
    for jobs in ("1", "2"):
        root = tmp_path / jobs
        (root / "deep").mkdir(parents=True)
        for index in range(3):
            shutil.copy(EXAMPLES / "ep01.srt", root / f"s{index}.srt")
            shutil.copy(EXAMPLES / "ep01.ass", root / "deep" / f"a{index}.ass")
        (root / "deep" / "bad.ass").write_bytes(NOT_A_SCRIPT)
        proc = vernify("overwrite", WORDS, ".", "-r", "-j", jobs, cwd=root)
        outputs.append((proc.returncode, proc.stdout, proc.stderr, tree(root)))
    assert outputs[0] == outputs[1]
    assert outputs[0][0] == 1 and len(outputs[0][3]) == 13


WORDS_FILES = {
    "broken.json": '{"a": "b"\n',
    "pattern.json": '{"fine": "x", "(": "y"}',
    "nested.json": '{"a": "b", "honorifics": {"san": ""}}',
    "array.json": '["a", "b"]',
}


@pytest.mark.parametrize(
    "words,message",
    [
        ("missing.json", "words file missing.json: No such file or directory"),
        ("broken.json", "words file broken.json: "),
        ("pattern.json", 'words file pattern.json: key "("'),
        ("nested.json", 'words file nested.json: key "honorifics"'),
        ("array.json", "words file array.json: "),
    ],
)
def test_unusable_words_file_is_reported_once_before_anything(tmp_path, words, message):
    for name, content in WORDS_FILES.items():
        (tmp_path / name).write_text(content)
    shutil.copy(EXAMPLES / "ep01.srt", tmp_path / "ep01.srt")
    shutil.copy(EXAMPLES / "ep01.ass", tmp_path / "ep01.ass")
    before = tree(tmp_path)
    proc = vernify("overwrite", words, "ep01.srt", "ep01.ass", "-j", "2", cwd=tmp_path)
    assert (proc.returncode, proc.stdout) == (2, "")
    assert len(proc.stderr.splitlines()) == 1
    assert proc.stderr.startswith(f"vernify: {message}")
    assert tree(tmp_path) == before


@pytest.mark.parametrize(
    "args,status",
    [
        (["overwrite", WORDS], 2),
        (["modify", WORDS, "x.srt", "--jobs", "0"], 2),
        (["rename", WORDS, "x.srt"], 2),
        ([], 2),
        (["pair", "a.srt"], 2),
        (["pair", "a.srt", "b.srt", "--margin", "1.5"], 2),
        (["pair", "a.srt", "b.srt", "--format", "xml"], 2),
    ],
)
def test_usage_errors_are_one_line(tmp_path, args, status):
    proc = vernify(*args, cwd=tmp_path)
    assert (proc.returncode, proc.stdout) == (status, "")
    assert len(proc.stderr.splitlines()) == 1 and "error:" in proc.stderr
    assert os.listdir(tmp_path) == []


@pytest.mark.parametrize("command", ["", "overwrite", "modify", "pair"])
def test_help_shows_examples(tmp_path, command):
    proc = vernify(*([command] if command else []), "--help", cwd=tmp_path)
    assert proc.returncode == 0
    examples = proc.stdout.split("examples:\n", 1)[1]
    assert f"  vernify {command}".rstrip() in examples


def test_progress_bar_only_on_a_terminal(tmp_path):
    for index in range(2):
        shutil.copy(EXAMPLES / "ep01.srt", tmp_path / f"e{index}.srt")
    controller, terminal = pty.openpty()
    fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    try:
        proc = vernify("overwrite", WORDS, ".", "-j", "2", cwd=tmp_path, stderr=terminal)
        os.close(terminal)
        shown = read_terminal(controller)
    finally:
        os.close(controller)
    assert proc.returncode == 0
    assert b"2/2" in shown
    assert "2/2" not in proc.stdout and proc.stdout.endswith("2 changed, 0 unchanged, 0 skipped, 0 failed\n")


def test_pair_json_groups_the_example_tracks(tmp_path):
    proc = vernify("pair", EXAMPLES / "ep01.srt", EXAMPLES / "ep01.ass", cwd=tmp_path)
    assert (proc.returncode, proc.stderr) == (0, "")
    groups = json.loads(proc.stdout)
    assert len(groups) == 6
    first = groups[0]
    assert list(first) == ["start", "end", "original", "reference"]
    assert first["original"] == [
        {
            "start": 1200,
            "end": 3400,
            "text": "Onii-chan, wake up! We're late again.",
            "original": "Onii-chan, wake up!\nWe're late again.",
            "nl": 2,
        }
    ]
    assert first["reference"][0]["original"] == "Onii-chan, wake up!\\NWe're late again."
    assert groups[5]["original"][0]["text"].startswith("MIKA-SAN:")  # A's cues on the "original" side


@pytest.mark.parametrize(
    "flags,env,groups",
    [
        ([], {}, 0),  # default margin 1000
        (["--margin", "1600"], {}, 1),
        ([], {"PAIR_MARGIN": "1600"}, 1),
        (["--margin", "1000"], {"PAIR_MARGIN": "1600"}, 0),  # the option wins over the environment
    ],
)
def test_pair_margin(tmp_path, flags, env, groups):
    # Starts 1500 apart, ends 1600 apart, neither cue inside the other.
    write_track(tmp_path / "a.srt", [(0, 1000, "one")])
    write_track(tmp_path / "b.srt", [(1500, 2600, "uno")])
    proc = vernify("pair", "a.srt", "b.srt", "--rule", "described", *flags, cwd=tmp_path, env=env)
    assert (proc.returncode, proc.stderr) == (0, "")
    assert len(json.loads(proc.stdout)) == groups


def test_pair_table(tmp_path):
    write_track(
        tmp_path / "a.srt",
        [(1200, 3400, "A rather long line that does not fit in its column"), (3723004, 3724000, "two")],
    )
    write_track(tmp_path / "b.srt", [(1000, 3500, "short"), (3723000, 3723500, "deux"), (3723600, 3724000, "trois")])
    proc = vernify("pair", "a.srt", "b.srt", "--format", "table", cwd=tmp_path, env={"COLUMNS": "97"})
    assert (proc.returncode, proc.stderr) == (0, "")
    lines = proc.stdout.splitlines()
    assert lines[1] == "group 1  0:00:01.000 - 0:00:03.500"
    assert lines[2] == "  0:00:01.200-0:00:03.400  A rather long line…   |  0:00:01.000-0:00:03.500  short"
    assert lines[3] == "group 2  1:02:03.000 - 1:02:04.000"
    assert "1:02:03.004-1:02:04.000  two" in lines[4] and "deux" in lines[4]
    assert "trois" in lines[5] and "two" not in lines[5]


@pytest.mark.parametrize(
    "content,env,status,message",
    [
        (b"1\n00:00:01 --> 00:00:02\nx\n", {}, 1, "bad.srt:2: expected a cue time line"),
        (None, {}, 1, "cannot read bad.srt: No such file or directory"),
        (b"1\n00:00:01,000 --> 00:00:02,000\nx\n", {"PAIR_MARGIN": "abc"}, 2, "PAIR_MARGIN"),
        (b"1\n9999:00:01,000 --> 9999:00:02,000\nx\n", {}, 1, "too large"),
    ],
)
def test_pair_errors_are_one_line(tmp_path, content, env, status, message):
    write_track(tmp_path / "good.srt", [(0, 1000, "x")])
    if content is not None:
        (tmp_path / "bad.srt").write_bytes(content)
    proc = vernify("pair", "good.srt", "bad.srt", "--rule", "described", cwd=tmp_path, env=env)
    assert (proc.returncode, proc.stdout) == (status, "")
    assert len(proc.stderr.splitlines()) == 1 and message in proc.stderr


def test_margin_cannot_change_once_the_pairing_module_is_loaded(tmp_path, monkeypatch, capsys):
    import c_vernifier.cue_align  # noqa: F401  (loaded with whatever margin the test run has)

    monkeypatch.setenv("PAIR_MARGIN", "1000")
    write_track(tmp_path / "a.srt", [(0, 1000, "x")])
    args = ["pair", str(tmp_path / "a.srt"), str(tmp_path / "a.srt"), "--rule", "described", "--margin", "5"]
    assert cli.main(args) == 2
    assert "already loaded" in capsys.readouterr().err


@pytest.mark.parametrize("mode", ["overwrite", "modify"])
def test_ssa_files_and_endings_in_any_case(tmp_path, mode):
    sources = {"EP01.SRT": "ep01.srt", "ep02.ssa": "ep01.ass", "ep03.Ass": "ep01.ass"}
    for name, example in sources.items():
        shutil.copy(EXAMPLES / example, tmp_path / name)
    (tmp_path / "notes.TXT").write_bytes(b"notes\n")
    proc = vernify(mode, WORDS, ".", cwd=tmp_path)
    assert (proc.returncode, proc.stderr) == (0, "")
    assert proc.stdout.splitlines()[-1] == "3 changed, 0 unchanged, 0 skipped, 0 failed"
    for name, example in sources.items():
        _, data = tool_result(mode, example, (EXAMPLES / example).read_bytes())
        stem, ending = os.path.splitext(name)
        assert (tmp_path / f"[Vernified] {stem}{'.json' if mode == 'modify' else ending}").read_bytes() == data
