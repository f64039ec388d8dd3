"""vernify never harms a file it was not asked to replace: inputs, existing files, backups, modes, names."""

import json
import os
import shutil
import signal
import stat
import subprocess
import sys
import time

import pytest

from c_vernifier import cli
from conftest import EXAMPLES, WORDS, child_env, tool_result, tree, vernify

SOURCE = EXAMPLES / "ep01.srt"
USERS_OWN = b"the user's own file\n"


def rewritten(tmp_path, mode="overwrite", source=SOURCE, name="ep01.srt"):
    return tool_result(mode, name, source.read_bytes())[1]


@pytest.fixture
def season(tmp_path):
    root = tmp_path / "season"
    root.mkdir()
    shutil.copy(SOURCE, root / "ep01.srt")
    return root


@pytest.mark.parametrize(
    "mode,args,result",
    [
        ("overwrite", ["--name", "{stem}.en{ext}"], "ep01.en.srt"),
        ("overwrite", [], "[Vernified] ep01.srt"),
        ("overwrite", ["--out", "en"], "en/ep01.srt"),
        ("modify", [], "[Vernified] ep01.json"),
    ],
)
def test_an_existing_file_at_a_result_name_is_replaced_only_with_force(tmp_path, season, mode, args, result):
    (season / result).parent.mkdir(exist_ok=True)
    (season / result).write_bytes(USERS_OWN)
    proc = vernify(mode, WORDS, "ep01.srt", *args, cwd=season)
    assert (proc.returncode, proc.stderr) == (1, f"skipped: ep01.srt: {result} exists; --force replaces it\n")
    assert (season / result).read_bytes() == USERS_OWN
    # a dry run previews it all the same, and says it would be skipped
    proc = vernify(mode, WORDS, "ep01.srt", *args, "--dry-run", cwd=season)
    assert (proc.returncode, proc.stderr) == (0, "")
    assert proc.stdout.splitlines()[0].endswith(f"; {result} exists: skipped without --force")
    assert (season / result).read_bytes() == USERS_OWN
    assert sorted(tree(season)) == sorted(["ep01.srt", result])
    proc = vernify(mode, WORDS, "ep01.srt", *args, "--force", cwd=season)
    assert (proc.returncode, proc.stderr) == (0, "")
    assert (season / result).read_bytes() == rewritten(tmp_path, mode)


def test_a_dangling_link_at_a_result_name_is_kept(season):
    os.symlink("nowhere.srt", season / "ep01.en.srt")
    proc = vernify("overwrite", WORDS, "ep01.srt", "--name", "{stem}.en{ext}", cwd=season)
    assert proc.returncode == 1 and "exists; --force replaces it" in proc.stderr
    assert os.readlink(season / "ep01.en.srt") == "nowhere.srt"


def test_a_result_name_taken_while_running_is_not_replaced(season, monkeypatch, capsys):
    # the name is free when the job starts and taken just before the result is placed
    real_link = os.link

    def link_after_someone(source, target, **kwargs):
        if target.endswith("ep01.en.srt"):
            with open(target, "wb") as stream:
                stream.write(USERS_OWN)
        return real_link(source, target, **kwargs)

    monkeypatch.setattr(os, "link", link_after_someone)
    monkeypatch.chdir(season)
    status = cli.main(["overwrite", str(WORDS), "ep01.srt", "--name", "{stem}.en{ext}", "--jobs", "1"])
    assert status == 1
    assert "ep01.en.srt exists; --force replaces it" in capsys.readouterr().err
    assert (season / "ep01.en.srt").read_bytes() == USERS_OWN
    assert sorted(os.listdir(season)) == ["ep01.en.srt", "ep01.srt"]


def _link_out(root):
    os.symlink("season", root / "same")
    return ["season", "--out", "same"], "the result of season/ep01.srt would replace it"


def _template_over_own_file(root):
    (root / "season" / "ep01.en.srt").write_bytes(USERS_OWN)
    message = "the result of season/ep01.srt, season/ep01.en.srt, would replace the input season/ep01.en.srt"
    return ["season", "--name", "{stem}.en{ext}"], message


def _template_over_other_input(root):
    shutil.copy(EXAMPLES / "ep01.ass", root / "season" / "ep01.ass")
    return ["season", "--name", "{stem}.ass"], "the result of season/ep01.ass would replace it"


def _in_place_through_a_link(root):
    os.symlink("ep01.srt", root / "season" / "link.srt")
    return ["season/ep01.srt", "season/link.srt", "--in-place"], "season/ep01.srt and season/link.srt would both"


def _result_over_the_words_file(root):
    shutil.copy(WORDS, root / "season" / "words.json")
    return ["modify", "season/words.json", "season/ep01.srt", "--name", "words{ext}"], "would replace the input"


def _hard_link_of_an_input(root):
    os.link(root / "season" / "ep01.srt", root / "season" / "[Vernified] ep01.srt")
    return ["season/ep01.srt"], "the result of season/ep01.srt would replace it"


@pytest.mark.parametrize(
    "setup",
    [
        _link_out,
        _template_over_own_file,
        _template_over_other_input,
        _in_place_through_a_link,
        _result_over_the_words_file,
        _hard_link_of_an_input,
    ],
)
@pytest.mark.parametrize("force", [[], ["--force"]])
def test_a_result_never_replaces_an_input(tmp_path, season, setup, force):
    args, message = setup(tmp_path)
    if args[0] != "modify":
        args = ["overwrite", WORDS, *args]
    before = tree(tmp_path)
    proc = vernify(*args, *force, cwd=tmp_path)
    assert (proc.returncode, proc.stdout) == (2, "")
    assert message in proc.stderr and proc.stderr.endswith("; nothing was written\n")
    assert tree(tmp_path) == before


@pytest.mark.parametrize("force", [[], ["--force"]])
def test_merge_never_replaces_a_track(tmp_path, force):
    shutil.copy(SOURCE, tmp_path / "a.srt")
    shutil.copy(EXAMPLES / "ep01.ass", tmp_path / "b.ass")
    os.symlink("a.srt", tmp_path / "out.srt")
    before = tree(tmp_path)
    proc = vernify("merge", "a.srt", "b.ass", "-o", "out.srt", *force, cwd=tmp_path)
    assert proc.returncode == 2 and "would replace a track it is made from" in proc.stderr
    assert tree(tmp_path) == before and os.path.islink(tmp_path / "out.srt")


def test_merge_replaces_an_existing_result_only_with_force(tmp_path):
    shutil.copy(SOURCE, tmp_path / "a.srt")
    shutil.copy(EXAMPLES / "ep01.ass", tmp_path / "b.ass")
    (tmp_path / "both.srt").write_bytes(USERS_OWN)
    proc = vernify("merge", "a.srt", "b.ass", "-o", "both.srt", cwd=tmp_path)
    assert (proc.returncode, proc.stdout, proc.stderr) == (1, "", "vernify: both.srt exists; --force replaces it\n")
    assert (tmp_path / "both.srt").read_bytes() == USERS_OWN
    proc = vernify("merge", "a.srt", "b.ass", "-o", "both.srt", "--force", cwd=tmp_path)
    assert proc.returncode == 0 and (tmp_path / "both.srt").read_bytes() != USERS_OWN


def _dangling_link(path):
    os.symlink("gone.srt", path)


def _link_to_a_copy(path):
    shutil.copy(SOURCE, path.parent / "copy.srt")
    os.symlink("copy.srt", path)


@pytest.mark.parametrize(
    "make,what",
    [
        (_dangling_link, "a symbolic link"),
        (_link_to_a_copy, "a symbolic link"),
        (os.mkdir, "a folder"),
        (os.mkfifo, "not a regular file"),
    ],
)
def test_a_backup_name_taken_by_anything_but_a_file_fails_that_file(season, make, what):
    make(season / "ep01.srt.orig")
    before, names = tree(season), sorted(os.listdir(season))
    proc = vernify("overwrite", WORDS, "ep01.srt", "--in-place", cwd=season)
    assert proc.returncode == 1
    assert proc.stderr == f"failed: ep01.srt: ep01.srt.orig is {what}, not an earlier backup; nothing was written\n"
    assert (tree(season), sorted(os.listdir(season))) == (before, names)


def _backup_made_meanwhile(real_link):
    def link(source, target, **kwargs):
        if target.endswith(".orig"):  # another run kept its original first
            with open(target, "wb") as stream:
                stream.write(USERS_OWN)
        return real_link(source, target, **kwargs)

    return link


def _no_hard_links(real_link):
    def link(source, target, **kwargs):
        raise PermissionError(1, "Operation not permitted")

    return link


@pytest.mark.parametrize(
    "fake_link,backup,note",
    [
        (_backup_made_meanwhile, USERS_OWN, "an earlier backup was kept"),
        (_no_hard_links, SOURCE.read_bytes(), "kept as ep01.srt.orig"),
    ],
)
def test_backups_are_made_exclusively(tmp_path, season, monkeypatch, capsys, fake_link, backup, note):
    monkeypatch.setattr(os, "link", fake_link(os.link))
    monkeypatch.chdir(season)
    status = cli.main(["overwrite", str(WORDS), "ep01.srt", "--in-place", "--jobs", "1"])
    assert status == 0
    assert capsys.readouterr().out.startswith(f"rewrote ep01.srt: 5 of 6 cues changed; {note}\n")
    assert (season / "ep01.srt.orig").read_bytes() == backup
    assert (season / "ep01.srt").read_bytes() == rewritten(tmp_path)
    assert sorted(os.listdir(season)) == ["ep01.srt", "ep01.srt.orig"]


@pytest.mark.parametrize("mask,mode", [(0o022, 0o644), (0o002, 0o664), (0o077, 0o600)], ids=["022", "002", "077"])
def test_new_results_take_the_umask(tmp_path, season, mask, mode):
    shutil.copy(EXAMPLES / "ep01.ass", season / "b.ass")
    previous = os.umask(mask)
    try:
        proc = vernify("overwrite", WORDS, "ep01.srt", "b.ass", "--out", "new/deeper", cwd=season)
        merged = vernify("merge", "ep01.srt", "b.ass", "-o", "both.ass", cwd=season)
    finally:
        os.umask(previous)
    assert proc.returncode == merged.returncode == 0
    for result in ("new/deeper/ep01.srt", "new/deeper/b.ass", "both.ass"):
        assert stat.S_IMODE(os.stat(season / result).st_mode) == mode, result


@pytest.mark.skipif(os.geteuid() != 0, reason="giving a file to another owner needs root")
def test_in_place_keeps_owner_group_and_mode(tmp_path, season):
    os.chown(season / "ep01.srt", 1234, 5678)
    os.chmod(season / "ep01.srt", 0o604)
    proc = vernify("overwrite", WORDS, "ep01.srt", "--in-place", cwd=season)
    assert proc.returncode == 0, proc.stderr
    for name in ("ep01.srt", "ep01.srt.orig"):
        info = os.stat(season / name)
        assert (info.st_uid, info.st_gid, stat.S_IMODE(info.st_mode)) == (1234, 5678, 0o604), name
    assert (season / "ep01.srt").read_bytes() == rewritten(tmp_path)


@pytest.mark.parametrize("backup", [True, False])
def test_in_place_writes_through_a_link_to_its_file(tmp_path, season, backup):
    (tmp_path / "library").mkdir()
    shutil.move(season / "ep01.srt", tmp_path / "library" / "ep01.srt")
    os.symlink("../library/ep01.srt", season / "ep01.srt")
    proc = vernify("overwrite", WORDS, "ep01.srt", "--in-place", *([] if backup else ["--no-backup"]), cwd=season)
    assert proc.returncode == 0, proc.stderr
    assert os.readlink(season / "ep01.srt") == "../library/ep01.srt"
    assert (tmp_path / "library" / "ep01.srt").read_bytes() == rewritten(tmp_path)
    assert os.listdir(tmp_path / "library") == ["ep01.srt"]
    if backup:
        assert not os.path.islink(season / "ep01.srt.orig")
        assert (season / "ep01.srt.orig").read_bytes() == SOURCE.read_bytes()
    assert sorted(os.listdir(season)) == ["ep01.srt", "ep01.srt.orig"][: 2 if backup else 1]


def _run_bytes(*args, cwd):
    """The tool's run with its output as bytes (names that are not UTF-8 stay as they are)."""
    return subprocess.run(
        [sys.executable, "-m", "c_vernifier", *map(str, args)],
        cwd=cwd,
        env=child_env(),
        capture_output=True,
        timeout=120,
    )


def test_a_name_that_is_not_utf8_is_rewritten_and_reported(tmp_path, season):
    name = os.fsdecode(b"caf\xe9.srt")
    shutil.move(season / "ep01.srt", os.path.join(season, name))
    proc = _run_bytes("overwrite", WORDS, ".", "--json", cwd=season)
    assert (proc.returncode, proc.stderr) == (0, b"")
    proc.stdout.decode("ascii")  # every byte that is not UTF-8 is escaped
    report = json.loads(proc.stdout)
    entry = report["files"][0]
    assert os.fsencode(entry["input"]) == b"./caf\xe9.srt"
    assert os.fsencode(entry["result"]) == b"./[Vernified] caf\xe9.srt"
    assert (season / os.fsdecode(b"[Vernified] caf\xe9.srt")).read_bytes() == rewritten(tmp_path)
    proc = _run_bytes("modify", WORDS, name, cwd=season)
    assert proc.returncode == 0
    assert proc.stdout.startswith(b"rewrote caf\xe9.srt -> [Vernified] caf\xe9.json: 5 of 6 cues changed\n")


def _long_name(size):
    """A name of `size` bytes (of two-byte characters, so characters and bytes differ)."""
    stem = "é" * ((size - 4) // 2) + "x" * ((size - 4) % 2)
    assert len(os.fsencode(stem + ".srt")) == size
    return stem + ".srt"


@pytest.mark.parametrize(
    "size,mode,args,result",
    [
        (240, "overwrite", [], "[Vernified] {name}"),
        (240, "overwrite", ["--in-place"], "{name}"),
        (240, "modify", ["--out", "done"], "done/{stem}.json"),
        (255, "overwrite", ["--out", "done"], "done/{name}"),
        (255, "overwrite", ["--in-place", "--no-backup"], "{name}"),
        (251, "modify", ["--out", "done"], "done/{stem}.json"),
    ],
)
def test_names_up_to_the_file_system_limit_work(tmp_path, season, size, mode, args, result):
    name = _long_name(size)
    shutil.move(season / "ep01.srt", season / name)
    proc = vernify(mode, WORDS, name, *args, cwd=season)
    assert (proc.returncode, proc.stderr) == (0, "")
    result = result.format(name=name, stem=name[:-4])
    assert (season / result).read_bytes() == rewritten(tmp_path, mode)
    if "--in-place" in args and "--no-backup" not in args:
        assert (season / (name + ".orig")).read_bytes() == SOURCE.read_bytes()
    assert not [path for path in season.rglob("*") if path.name.endswith(".tmp")]


def test_a_backup_name_beyond_the_limit_fails_that_file(season):
    name = _long_name(252)  # <name>.orig would be 257 bytes
    shutil.move(season / "ep01.srt", season / name)
    proc = vernify("overwrite", WORDS, name, "--in-place", cwd=season)
    assert proc.returncode == 1
    assert proc.stderr.endswith(".orig cannot be made: File name too long; nothing was written\n")
    assert tree(season) == {name: SOURCE.read_bytes()}


@pytest.mark.parametrize(
    "subfolders,flags,line",
    [
        (["extra"], [], "vernify: 1 subfolder not searched; --recursive reads it\n"),
        (["extra", "more", "done"], [], "vernify: 3 subfolders not searched; --recursive reads them\n"),
        (["extra", "done"], ["--out", "season/done"], "vernify: 1 subfolder not searched; --recursive reads it\n"),
        (["extra"], ["--recursive"], ""),
        ([], [], ""),
    ],
)
def test_subfolders_left_out_are_counted(tmp_path, season, subfolders, flags, line):
    for name in subfolders:
        (season / name).mkdir()
    proc = vernify("overwrite", WORDS, "season", *flags, cwd=tmp_path)
    assert (proc.returncode, proc.stderr) == (0, line)


@pytest.mark.parametrize("json_flag", [[], ["--json"]])
def test_no_subtitle_file_found_fails(tmp_path, json_flag):
    (tmp_path / "empty" / "deeper").mkdir(parents=True)
    (tmp_path / "empty" / "notes.txt").write_bytes(b"notes\n")
    (tmp_path / "empty" / "[Vernified] old.srt").write_bytes(USERS_OWN)
    proc = vernify("overwrite", WORDS, "empty", "--recursive", *json_flag, cwd=tmp_path)
    assert (proc.returncode, proc.stderr) == (1, "vernify: no subtitle files found\n")
    if json_flag:
        assert json.loads(proc.stdout)["files"] == []
    else:
        assert proc.stdout == ""


def _batch(root, count):
    root.mkdir()
    for number in range(count):
        shutil.copy(SOURCE, root / f"ep{number:03}.srt")


def _first_result(folder, proc):
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and proc.poll() is None:
        if folder.is_dir() and any(not name.endswith(".tmp") for name in os.listdir(folder)):
            return
        time.sleep(0.005)
    pytest.fail("no result appeared")


@pytest.mark.parametrize("jobs", ["1", "2"])
@pytest.mark.parametrize("ctrl_c", [True, False], ids=["ctrl-c", "sigterm"])
def test_a_stop_signal_ends_the_run_between_files(tmp_path, jobs, ctrl_c):
    count = 200
    _batch(tmp_path / "batch", count)
    (tmp_path / "tmp").mkdir()
    proc = subprocess.Popen(
        [sys.executable, "-m", "c_vernifier", "overwrite", WORDS, "batch", "--out", "out", "--jobs", jobs],
        cwd=tmp_path,
        env=child_env({"TMPDIR": str(tmp_path / "tmp")}),
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        text=True,
        start_new_session=True,  # its own process group, as a terminal's foreground job
    )
    _first_result(tmp_path / "out", proc)
    if ctrl_c:  # a terminal sends it to every process of the group, workers included
        os.killpg(proc.pid, signal.SIGINT)
    else:
        proc.send_signal(signal.SIGTERM)
    sent = time.monotonic()
    out, err = proc.communicate(timeout=60)
    assert proc.returncode == 130 and time.monotonic() - sent < 5
    done = len(os.listdir(tmp_path / "out"))
    cancelled = count - done
    assert 0 < done and 0 < cancelled
    assert out.splitlines()[-1] == f"{done} changed, 0 unchanged, 0 skipped, 0 failed, {cancelled} cancelled"
    assert len(out.splitlines()) == done + 1
    assert err == f"vernify: interrupted; {cancelled} files not started\n"
    expected = rewritten(tmp_path)
    assert all(path.read_bytes() == expected for path in (tmp_path / "out").iterdir())  # no temporary, none partial
    assert os.listdir(tmp_path / "tmp") == []
