"""--in-place never replaces an input that changed after it was read: that file
fails, keeps what it holds now, and gets no backup."""

import os
import shutil

import pytest

from c_vernifier import cli
from c_vernifier.rewrite import batch
from conftest import EXAMPLES, WORDS, tree

SAVED = b"1\n00:00:01,000 --> 00:00:02,000\nthe user's latest edit\n"
FAILED = "failed: ep01.srt: changed while it was being rewritten; nothing was written\n"


def _edit_in_place(path):
    with open(path, "r+b") as stream:  # same inode, same size, newer time
        stream.write(b"X")
    info = os.stat(path)
    os.utime(path, ns=(info.st_atime_ns, info.st_mtime_ns + 1_000_000))


def _save_over(path):
    # as an editor saves: a new file renamed over the name
    with open(path + ".new", "wb") as stream:
        stream.write(SAVED)
    os.replace(path + ".new", path)


def _touch(path):
    info = os.stat(path)
    os.utime(path, ns=(info.st_atime_ns, info.st_mtime_ns + 1))


@pytest.mark.parametrize("change", [_edit_in_place, _save_over, _touch], ids=["edited", "saved-over", "touched"])
@pytest.mark.parametrize("backup", [[], ["--no-backup"]], ids=["backup", "no-backup"])
def test_an_input_changed_before_its_result_is_placed_is_kept(tmp_path, monkeypatch, capsys, change, backup):
    shutil.copy(EXAMPLES / "ep01.srt", tmp_path / "ep01.srt")
    shutil.copy(EXAMPLES / "ep01.srt", tmp_path / "ep02.srt")
    real_put = batch.put_in_place

    def changed_first(job, ready, outcome):
        if job.source == "ep01.srt":
            change(os.path.abspath(job.source))
        return real_put(job, ready, outcome)

    monkeypatch.setattr(batch, "put_in_place", changed_first)
    monkeypatch.chdir(tmp_path)
    status = cli.main(["overwrite", str(WORDS), "ep01.srt", "ep02.srt", "--in-place", "--jobs", "1", *backup])
    assert status == 1
    assert capsys.readouterr().err == FAILED
    files = tree(tmp_path)
    assert sorted(files) == ["ep01.srt", "ep02.srt"] + ([] if backup else ["ep02.srt.orig"])
    now = files["ep01.srt"]
    assert now != files["ep02.srt"]  # the other file was rewritten
    if change is _save_over:
        assert now == SAVED
    elif change is _touch:
        assert now == (EXAMPLES / "ep01.srt").read_bytes()
    else:
        assert now[:1] == b"X"


def test_an_unchanged_input_is_still_replaced_through_its_link(tmp_path):
    shutil.copy(EXAMPLES / "ep01.srt", tmp_path / "real.srt")
    os.symlink("real.srt", tmp_path / "ep01.srt")
    assert cli.main(["overwrite", str(WORDS), str(tmp_path / "ep01.srt"), "--in-place", "--no-backup"]) == 0
    assert os.path.islink(tmp_path / "ep01.srt")
    assert (tmp_path / "real.srt").read_bytes() != (EXAMPLES / "ep01.srt").read_bytes()
