"""vernify: where results go (--out, --name, --in-place), and results that would collide."""

import os
import shutil
import stat

import pytest

from c_vernifier import cli
from c_vernifier.rewrite import outputs
from conftest import EXAMPLES, WORDS, tool_result, tree, vernify

NOT_A_SCRIPT = b"this is not a script\n"
NO_MATCH = b"1\n00:00:01,000 --> 00:00:02,000\nNothing to rewrite here.\n"


@pytest.fixture
def season(tmp_path):
    root = tmp_path / "season"
    (root / "extra").mkdir(parents=True)
    shutil.copy(EXAMPLES / "ep01.srt", root / "a.srt")
    shutil.copy(EXAMPLES / "ep01.ass", root / "extra" / "b.ass")
    return root


def expected(tmp_path, mode, source):
    return tool_result(mode, source.name, source.read_bytes())[1]


@pytest.mark.parametrize("mode,json_names", [("overwrite", False), ("modify", True)])
def test_out_mirrors_the_given_folders(tmp_path, season, mode, json_names):
    shutil.copy(EXAMPLES / "ep01.srt", tmp_path / "single.srt")
    before = tree(season)
    proc = vernify(mode, WORDS, "season", "single.srt", "-r", "--out", "done", cwd=tmp_path)
    assert (proc.returncode, proc.stderr) == (0, "")
    ending = ".json" if json_names else None
    names = {
        "a.srt": season / "a.srt",
        "extra/b.ass": season / "extra" / "b.ass",
        "single.srt": tmp_path / "single.srt",
    }
    want = {
        (os.path.splitext(name)[0] + ending if ending else name): expected(tmp_path, mode, source)
        for name, source in names.items()
    }
    assert tree(tmp_path / "done") == want
    assert tree(season) == before
    assert "rewrote season/extra/b.ass -> done/extra/b." in proc.stdout


def test_out_inside_a_scanned_folder_is_not_scanned(season):
    proc = vernify("overwrite", WORDS, ".", "-r", "--out", "en", cwd=season)
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.splitlines()[-1] == "2 changed, 0 unchanged, 0 skipped, 0 failed"
    # A second run finds its results in place: replaced only when asked.
    again = vernify("overwrite", WORDS, ".", "-r", "--out", "en", cwd=season)
    assert again.returncode == 1
    assert again.stdout.splitlines()[-1] == "0 changed, 0 unchanged, 2 skipped, 0 failed"
    forced = vernify("overwrite", WORDS, ".", "-r", "--out", "en", "--force", cwd=season)
    assert forced.returncode == 0
    assert forced.stdout.splitlines()[-1] == "2 changed, 0 unchanged, 0 skipped, 0 failed"
    assert sorted(tree(season / "en")) == ["a.srt", "extra/b.ass"]


@pytest.mark.parametrize(
    "mode,template,name",
    [
        ("overwrite", "{stem}.en{ext}", "a.en.srt"),
        ("overwrite", "{name}", None),  # folder given with --out below
        ("modify", "{stem}.en{ext}", "a.en.json"),
        ("modify", "{name}.words", "a.srt.words"),
    ],
)
def test_name_template(tmp_path, season, mode, template, name):
    if name is None:
        proc = vernify(mode, WORDS, "season/a.srt", "--name", template, "--out", "done", cwd=tmp_path)
        result = tmp_path / "done" / "a.srt"
    else:
        proc = vernify(mode, WORDS, "season/a.srt", "--name", template, cwd=tmp_path)
        result = season / name
    assert (proc.returncode, proc.stderr) == (0, "")
    assert result.read_bytes() == expected(tmp_path, mode, season / "a.srt")


def test_template_results_beside_inputs_stop_a_second_run(season):
    first = vernify("overwrite", WORDS, ".", "--name", "{stem}.en{ext}", cwd=season)
    assert first.returncode == 0
    results = tree(season)
    # The folder now holds a.en.srt, an input of the second run and the result of a.srt.
    again = vernify("overwrite", WORDS, ".", "--name", "{stem}.en{ext}", "--force", cwd=season)
    assert (again.returncode, again.stdout) == (2, "")
    assert again.stderr == (
        "vernify: the result of ./a.srt, ./a.en.srt, would replace the input ./a.en.srt; nothing was written\n"
    )
    named = vernify("overwrite", WORDS, "a.srt", "--name", "{stem}.en{ext}", cwd=season)
    assert named.returncode == 1
    assert named.stderr == "skipped: a.srt: a.en.srt exists; --force replaces it\n"
    assert tree(season) == results


@pytest.mark.parametrize(
    "template,problem",
    [
        ("{stem", "expected '}'"),
        ("{title}{ext}", "unknown field 'title'"),
        ("{0}{ext}", "positional fields"),
        ("en/{name}", "without a folder"),
        ("", "without a folder"),
    ],
)
def test_unusable_templates_are_usage_errors(tmp_path, template, problem):
    proc = vernify("overwrite", WORDS, "x.srt", "--name", template, cwd=tmp_path)
    assert (proc.returncode, proc.stdout) == (2, "")
    assert len(proc.stderr.splitlines()) == 1 and problem in proc.stderr


def test_in_place_replaces_inputs_and_keeps_backups(tmp_path, season):
    (season / "quiet.srt").write_bytes(NO_MATCH)
    os.chmod(season / "a.srt", 0o640)
    original = (season / "a.srt").read_bytes()
    proc = vernify("overwrite", WORDS, ".", "-r", "--in-place", cwd=season)
    assert (proc.returncode, proc.stderr) == (0, "")
    assert proc.stdout.splitlines() == [
        "rewrote ./a.srt: 5 of 6 cues changed; kept as ./a.srt.orig",
        "unchanged ./quiet.srt: no cue changed; left as it was",
        "rewrote ./extra/b.ass: 5 of 6 cues changed; kept as ./extra/b.ass.orig",
        "2 changed, 1 unchanged, 0 skipped, 0 failed",
    ]
    assert (season / "a.srt").read_bytes() == expected(tmp_path, "overwrite", EXAMPLES / "ep01.srt")
    assert (season / "a.srt.orig").read_bytes() == original
    assert stat.S_IMODE((season / "a.srt").stat().st_mode) == 0o640
    assert (season / "quiet.srt").read_bytes() == NO_MATCH
    assert sorted(tree(season)) == ["a.srt", "a.srt.orig", "extra/b.ass", "extra/b.ass.orig", "quiet.srt"]
    # A second run keeps the first backup, which holds the real original.
    (season / "a.srt").write_bytes(original)
    proc = vernify("overwrite", WORDS, "a.srt", "--in-place", cwd=season)
    assert proc.stdout.splitlines()[0] == "rewrote a.srt: 5 of 6 cues changed; an earlier backup was kept"
    assert (season / "a.srt.orig").read_bytes() == original


def test_in_place_without_backup(season):
    proc = vernify("overwrite", WORDS, "a.srt", "--in-place", "--no-backup", cwd=season)
    assert proc.returncode == 0
    assert not (season / "a.srt.orig").exists()
    assert b"Big brother" in (season / "a.srt").read_bytes()


def test_in_place_failure_leaves_the_input_as_it_was(tmp_path, monkeypatch, capsys):
    (tmp_path / "bad.ass").write_bytes(NOT_A_SCRIPT)
    shutil.copy(EXAMPLES / "ep01.srt", tmp_path / "good.srt")
    before = tree(tmp_path)
    # the engine fails on bad.ass; renaming the result over good.srt fails
    monkeypatch.setattr(os, "replace", _refuse)
    status = cli.main(["overwrite", str(WORDS), str(tmp_path), "--in-place", "--jobs", "1"])
    assert status == 1
    assert tree(tmp_path) == before  # no backup, no temporary file
    err = capsys.readouterr().err
    assert "bad.ass: not a subtitle file: no events section; nothing was written" in err
    assert "good.srt: cannot write" in err and "refused" in err


def _refuse(source, target):
    raise OSError(30, "refused")


def test_place_makes_folders_and_replaces_whole(tmp_path):
    target = tmp_path / "new" / "deep" / "out.srt"
    outputs.place(b"first", str(target))
    outputs.place(b"second", str(target))
    assert target.read_bytes() == b"second"
    assert os.listdir(target.parent) == ["out.srt"]


@pytest.mark.parametrize(
    "args,message",
    [
        (
            ["modify", WORDS, "ep01.srt", "ep01.ass"],
            "ep01.srt and ep01.ass would both be written to [Vernified] ep01.json",
        ),
        (
            ["overwrite", WORDS, "ep01.srt", "sub/ep01.srt", "--out", "done"],
            "ep01.srt and sub/ep01.srt would both be written to done/ep01.srt",
        ),
        (["overwrite", WORDS, "ep01.srt", "ep01.ass", "--name", "same.sub"], "would both be written to same.sub"),
        (["overwrite", WORDS, "ep01.srt", "--out", "."], "the result of ep01.srt would replace it; use --in-place"),
        (["overwrite", WORDS, "ep01.srt", "--name", "{name}"], "the result of ep01.srt would replace it"),
    ],
)
def test_colliding_results_stop_the_run_before_anything_is_written(tmp_path, args, message):
    (tmp_path / "sub").mkdir()
    for name in ("ep01.srt", "ep01.ass", "sub/ep01.srt"):
        shutil.copy(EXAMPLES / os.path.basename(name), tmp_path / name)
    before = tree(tmp_path)
    proc = vernify(*args, cwd=tmp_path)
    assert (proc.returncode, proc.stdout) == (2, "")
    assert proc.stderr.startswith("vernify: ") and proc.stderr.endswith("; nothing was written\n")
    assert message in proc.stderr and len(proc.stderr.splitlines()) == 1
    assert tree(tmp_path) == before


@pytest.mark.parametrize(
    "args,message",
    [
        (["overwrite", WORDS, "x.srt", "--in-place", "--out", "done"], "--in-place cannot go with --out or --name"),
        (["overwrite", WORDS, "x.srt", "--in-place", "--name", "{name}"], "--in-place cannot go with"),
        (["modify", WORDS, "x.srt", "--in-place"], "unrecognized arguments: --in-place"),
        (["overwrite", WORDS, "x.srt", "--no-backup"], "--no-backup only goes with --in-place"),
        (["overwrite", WORDS, "x.srt", "--json", "--quiet"], "not allowed with argument"),
    ],
)
def test_option_conflicts_are_usage_errors(tmp_path, args, message):
    proc = vernify(*args, cwd=tmp_path)
    assert (proc.returncode, proc.stdout) == (2, "")
    assert len(proc.stderr.splitlines()) == 1 and message in proc.stderr
    assert os.listdir(tmp_path) == []
