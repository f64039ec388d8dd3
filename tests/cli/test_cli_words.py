"""vernify and its words file: the check before any file is touched, the keys that
changed nothing in a dry run, and --order."""

import json
import shutil

import pytest

from conftest import EXAMPLES, tree, vernify, write_words

SUBRIP = "1\n00:00:01,000 --> 00:00:02,000\nOnii-chan, wake up!\n\n2\n00:00:03,000 --> 00:00:04,000\nYuki-chan!"
# The longer key sorts after "-chan\b", which has taken "-chan" away before it runs.
SHADOWED = {"\\bonii-chan\\b": "big brother", "-chan\\b": "", "^big": "Big", "\\bnever\\b": "x"}


@pytest.fixture
def folder(tmp_path):
    (tmp_path / "ep01.srt").write_text(SUBRIP, encoding="utf-8")
    shutil.copy(EXAMPLES / "ep01.ass", tmp_path / "ep01.ass")
    write_words(SHADOWED, tmp_path / "w.json")
    return tmp_path


@pytest.mark.parametrize(
    "content,message",
    [
        ('{"a": "b"}\n{"sensei": "x"}', "words file w.json: line 2, column 1: text after the top-level object"),
        ('{"b": "x", "": "y"}', 'words file w.json: key "" (index 1 in application order): the key is empty'),
        ('{"sensei": "x", "sensei": "y"}', 'key "sensei" (index 0 in application order): the key is given twice'),
    ],
    ids=["text-after", "empty-key", "key-twice"],
)
@pytest.mark.parametrize("command", ["overwrite", "modify"])
def test_words_file_mistakes_stop_the_run_before_anything_is_written(folder, content, message, command):
    write_words(content, folder / "w.json")
    before = tree(folder)
    proc = vernify(command, "w.json", "ep01.srt", "--in-place" if command == "overwrite" else "--dry-run", cwd=folder)
    assert (proc.returncode, proc.stdout) == (2, "")
    assert proc.stderr.startswith("vernify: ") and message in proc.stderr and len(proc.stderr.splitlines()) == 1
    assert tree(folder) == before


def test_a_dry_run_lists_the_keys_that_changed_nothing(folder):
    proc = vernify("overwrite", "w.json", "ep01.srt", "--dry-run", "--order", "bytes", cwd=folder)
    assert (proc.returncode, proc.stderr) == (0, "")
    assert proc.stdout.splitlines() == [
        "would rewrite ep01.srt -> [Vernified] ep01.srt: 2 of 2 cues changed",
        "       2  -chan\\b",
        "3 keys changed nothing:",
        "          \\bnever\\b",
        "          \\bonii-chan\\b",
        "          ^big",
        "`\\bonii-chan\\b` changed nothing: `-chan\\b` before it took its matches in 1 cue",
        "dry run, nothing written: 1 changed, 0 unchanged, 0 skipped, 0 failed",
    ]
    summary = json.loads(
        vernify("modify", "w.json", "ep01.srt", "--dry-run", "--json", "--order", "bytes", cwd=folder).stdout
    )
    assert summary["unmatched_keys"] == ["\\bnever\\b", "\\bonii-chan\\b", "^big"]
    quiet = vernify("overwrite", "w.json", "ep01.srt", "--dry-run", "--quiet", cwd=folder)
    assert (quiet.returncode, quiet.stdout, quiet.stderr) == (0, "", "")


def test_order_file_applies_the_keys_as_the_file_gives_them(folder):
    proc = vernify("overwrite", "w.json", ".", "--order", "file", "--out", "out", cwd=folder)
    assert (proc.returncode, proc.stderr) == (0, "")
    assert (folder / "out" / "ep01.srt").read_bytes() == SUBRIP.replace("Onii-chan", "Big brother").replace(
        "Yuki-chan", "Yuki"
    ).encode()
    script = (folder / "out" / "ep01.ass").read_text(encoding="utf-8")
    assert "Big brother, wake up!" in script and "Onii" not in script
    modify = vernify("modify", "w.json", "ep01.srt", "--order", "file", "--out", "out", cwd=folder)
    assert modify.returncode == 0
    assert json.loads((folder / "out" / "ep01.json").read_bytes()) == {"1": "Big brother, wake up!", "2": "Yuki!"}
    dry = vernify("overwrite", "w.json", "ep01.srt", "--order", "file", "--dry-run", cwd=folder)
    assert dry.stdout.splitlines()[1:6] == [
        "       1  \\bonii-chan\\b",
        "       1  -chan\\b",
        "       1  ^big",
        "1 key changed nothing:",
        "          \\bnever\\b",
    ]


def test_order_bytes_applies_the_keys_in_byte_order(folder):
    proc = vernify("overwrite", "w.json", "ep01.srt", "--out", "out", "--order", "bytes", cwd=folder)
    assert proc.returncode == 0
    assert (folder / "out" / "ep01.srt").read_text(encoding="utf-8") == SUBRIP.replace("-chan", "")
