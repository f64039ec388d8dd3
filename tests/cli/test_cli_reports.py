"""vernify: dry runs, diffs, unchanged files, --quiet and the JSON summary."""

import json
import os
import pty
import shutil

import pytest

from conftest import EXAMPLES, WORDS, read_terminal, tree, vernify

NO_MATCH = b"1\n00:00:01,000 --> 00:00:02,000\nNothing to rewrite here.\n"
NOT_A_SCRIPT = b"this is not a script\n"

EP01_KEYS = [
    "       3  -(san|chan|kun)\\b",
    "       1  (^|\\W)onii-chan\\b",
    "       1  \\bbaka\\b",
    "       1  \\bsensei\\b",
    "       1  ^big brother",
    "       1  ^the teacher",
]
EP01_DIFF = [
    "--- ep01.srt",
    "+++ [Vernified] ep01.srt",
    "@@ -1,2 +1,2 @@",
    "-1: Onii-chan, wake up!\\nWe're late again.",
    "-2: Tanaka-san is already waiting\\nat the station.",
    "+1: Big brother, wake up!\\nWe're late again.",
    "+2: Tanaka is already waiting\\nat the station.",
    "@@ -4,3 +4,3 @@",
    "-4: Sensei said the test starts at nine!",
    "-5: Fine, fine. Thanks, Yuki-chan.",
    "-6: MIKA-SAN: Baka! Hurry up!",
    "+4: The teacher said the test starts at nine!",
    "+5: Fine, fine. Thanks, Yuki.",
    "+6: MIKA: idiot! Hurry up!",
]


@pytest.fixture
def folder(tmp_path):
    shutil.copy(EXAMPLES / "ep01.srt", tmp_path / "ep01.srt")
    (tmp_path / "quiet.srt").write_bytes(NO_MATCH)
    return tmp_path


def test_a_file_where_nothing_matched_is_unchanged(folder):
    proc = vernify("overwrite", WORDS, "ep01.srt", "quiet.srt", cwd=folder)
    assert (proc.returncode, proc.stderr) == (0, "")
    assert proc.stdout.splitlines() == [
        "rewrote ep01.srt -> [Vernified] ep01.srt: 5 of 6 cues changed",
        "unchanged quiet.srt -> [Vernified] quiet.srt: no cue changed",
        "1 changed, 1 unchanged, 0 skipped, 0 failed",
    ]
    assert (folder / "[Vernified] quiet.srt").exists()  # the result is there for players to find


@pytest.mark.parametrize(
    "extra,result",
    [
        ([], "[Vernified] ep01.srt"),
        (["--in-place"], "ep01.srt"),
        (["--out", "done"], "done/ep01.srt"),
        (["--jobs", "2"], "[Vernified] ep01.srt"),
    ],
)
def test_dry_run_writes_nothing_and_shows_what_would_change(folder, extra, result):
    before = tree(folder)
    proc = vernify("overwrite", WORDS, "ep01.srt", "quiet.srt", "--dry-run", "--diff", *extra, cwd=folder)
    assert (proc.returncode, proc.stderr) == (0, "")
    assert tree(folder) == before
    arrow = "" if "--in-place" in extra else f" -> {result}"
    assert proc.stdout.splitlines() == [
        f"would rewrite ep01.srt{arrow}: 5 of 6 cues changed",
        *EP01_KEYS,
        "--- ep01.srt",
        f"+++ {result}",
        *EP01_DIFF[2:],
        f"unchanged quiet.srt{' -> ' + result.replace('ep01', 'quiet') if arrow else ''}: no cue changed",
        "1 key changed nothing:",
        "          ^idiot",
        "dry run, nothing written: 1 changed, 1 unchanged, 0 skipped, 0 failed",
    ]


def test_diff_in_a_real_run_and_colours_on_a_terminal(folder):
    proc = vernify("modify", WORDS, "ep01.srt", "--diff", cwd=folder)
    assert proc.stdout.splitlines()[1:-1] == [EP01_DIFF[0], "+++ [Vernified] ep01.json", *EP01_DIFF[2:]]
    controller, terminal = pty.openpty()
    try:
        proc = vernify("overwrite", WORDS, "ep01.srt", "--dry-run", "--diff", cwd=folder, stdout=terminal)
        os.close(terminal)
        shown = read_terminal(controller).decode()
    finally:
        os.close(controller)
    assert proc.returncode == 0
    assert "\x1b[31m-4: Sensei said" in shown and "\x1b[32m+4: The teacher said" in shown
    assert "\x1b[36m@@ -1,2 +1,2 @@" in shown


def test_json_summary(folder):
    (folder / "bad.ass").write_bytes(NOT_A_SCRIPT)
    (folder / "notes.txt").write_bytes(b"notes\n")
    args = ["ep01.srt", "quiet.srt", "bad.ass", "notes.txt", "--json", "--out", "done"]
    proc = vernify("overwrite", WORDS, *args, cwd=folder)
    assert (proc.returncode, proc.stderr) == (1, "")
    summary = json.loads(proc.stdout)
    assert summary == {
        "dry_run": False,
        "files": [
            {"input": "ep01.srt", "result": "done/ep01.srt", "status": "changed", "cues_changed": 5, "message": ""},
            {"input": "quiet.srt", "result": "done/quiet.srt", "status": "unchanged", "cues_changed": 0, "message": ""},
            {
                "input": "bad.ass",
                "result": None,
                "status": "skipped",
                "cues_changed": None,
                "message": "not a subtitle file: no events section; nothing was written",
            },
            {
                "input": "notes.txt",
                "result": None,
                "status": "skipped",
                "cues_changed": None,
                "message": "not a subtitle file (.srt, .ass, .ssa or .vtt)",
            },
        ],
        "changed": 1,
        "unchanged": 1,
        "skipped": 2,
        "failed": 0,
    }
    dry = json.loads(vernify("modify", WORDS, "ep01.srt", "--json", "--dry-run", cwd=folder).stdout)
    assert dry["dry_run"] is True
    assert dry["files"][0]["keys"]["-(san|chan|kun)\\b"] == 3 and len(dry["files"][0]["keys"]) == 6


def test_quiet_prints_only_problems(folder):
    (folder / "bad.ass").write_bytes(NOT_A_SCRIPT)
    proc = vernify("overwrite", WORDS, ".", "--quiet", cwd=folder)
    assert (proc.returncode, proc.stdout) == (1, "")
    assert (
        proc.stderr.splitlines()[0] == "skipped: ./bad.ass: not a subtitle file: no events section; nothing was written"
    )
    assert (folder / "[Vernified] ep01.srt").exists()


def test_a_result_that_is_not_utf8_fails_and_writes_nothing(tmp_path):
    # The key takes the second byte of "é", leaving half a character.
    (tmp_path / "ep01.srt").write_text("1\n00:00:01,000 --> 00:00:02,000\nCafé sensei\n", encoding="utf-8")
    (tmp_path / "w.json").write_text(json.dumps({"\\xa9": ""}))
    proc = vernify("overwrite", "w.json", "ep01.srt", cwd=tmp_path)
    assert proc.returncode == 1
    assert proc.stderr.startswith("failed: ep01.srt: cue 1 (number 1, line 2): Rewritten text is not valid UTF-8")
    assert sorted(path.name for path in tmp_path.iterdir()) == ["ep01.srt", "w.json"]


def test_runs_in_one_process_follow_changes_to_the_words_file(tmp_path, monkeypatch, capsys):
    from c_vernifier import cli

    monkeypatch.chdir(tmp_path)
    (tmp_path / "ep01.srt").write_text("1\n00:00:01,000 --> 00:00:02,000\nSensei, baka!\n", encoding="utf-8")
    for words, keys in [({"sensei": "teacher"}, {"sensei": 1}), ({"baka": "idiot"}, {"baka": 1})]:
        (tmp_path / "w.json").write_text(json.dumps(words))
        assert cli.main(["overwrite", "w.json", "ep01.srt", "--dry-run", "--json"]) == 0
        (report,) = json.loads(capsys.readouterr().out)["files"]
        assert report["keys"] == keys
